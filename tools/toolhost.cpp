/*
 * Holds the one registered host and makes sheets through it, or plain ones while none is
 * registered.
 */
#include "tools/toolhost.h"

#include "common/cmcGTex.h"
#include "sheets/cuiSheet.h"
#include "sheets/sheetdesc.h"

namespace {
// Not owned: nothing here deletes it, so a host must be unregistered before it is destroyed.
ToolHost* g_tool_host = nullptr;
}

ToolHost* GetToolHost() {
    return g_tool_host;
}

ToolHost* SetToolHost(ToolHost* host) {
    ToolHost* previous = g_tool_host;
    g_tool_host = host;
    return previous;
}

std::unique_ptr<cuiSheet> ToolHost::CreateSheet(QWidget* owner, const std::string& sheet_ref) {
    return CreatePlainSheet(owner, sheet_ref);
}

std::unique_ptr<cuiSheet> ToolHost::CreatePlainSheet(QWidget* owner, const std::string& sheet_ref) {
    const SheetSpecParts parts = SplitSheetSpec(sheet_ref);
    // Only the key goes to the constructor; the whole reference and the parameter are set before
    // the caller gets the sheet.
    auto sheet = std::make_unique<cuiSheet>(owner, nullptr, 0, 0, TheGTex(), parts.key, nullptr);
    sheet->SetSpec(sheet_ref);
    sheet->SetParam(parts.param);
    return sheet;
}

std::unique_ptr<cuiSheet> CreateToolSheet(QWidget* owner, const std::string& sheet_ref) {
    ToolHost* host = GetToolHost();
    return host ? host->CreateSheet(owner, sheet_ref) : ToolHost::CreatePlainSheet(owner, sheet_ref);
}
