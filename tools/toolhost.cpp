#include "tools/toolhost.h"

#include "common/cmcGTex.h"
#include "sheets/cuiSheet.h"
#include "sheets/sheetdesc.h"

namespace {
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

std::unique_ptr<cuiSheet> ToolHost::CreateSheet(QWidget* owner, const std::string& spec) {
    return CreatePlainSheet(owner, spec);
}

std::unique_ptr<cuiSheet> ToolHost::CreatePlainSheet(QWidget* owner, const std::string& spec) {
    const SheetSpecParts parts = SplitSheetSpec(spec);
    auto sheet = std::make_unique<cuiSheet>(owner, nullptr, 0, 0, TheGTex(), parts.key, nullptr);
    sheet->SetSpec(spec);
    sheet->SetParam(parts.param);
    return sheet;
}

std::unique_ptr<cuiSheet> CreateToolSheet(QWidget* owner, const std::string& spec) {
    ToolHost* host = GetToolHost();
    return host ? host->CreateSheet(owner, spec) : ToolHost::CreatePlainSheet(owner, spec);
}
