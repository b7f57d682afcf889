// The message box of a clone-file result.
#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "image/kpdfile.h"
#include "platform/messagebox.h"

namespace {
std::string Text(const char* key, int line = 0) {
    return LookupText(key, line);
}
}  // namespace

std::string KpdFileErrorText(int code, KpdFileAction action) {
    const char* key = KpdFileErrorKey(code, action);
    // Codes without a message have an empty key; returning here keeps the headline from standing
    // alone above nothing.
    if (*key == '\0') return {};
    return Text("GI_Mess_FileErr_Headline", action == KpdFileAction::kSave ? 1 : 0) + "\n\n" + Text(key);
}

void ShowKpdFileError(int code, KpdFileAction action) {
    // Checks the key first, so a code without a message returns before any text is looked up or a
    // box is opened.
    if (*KpdFileErrorKey(code, action) == '\0') return;
    ShowAppMessage(KpdFileErrorText(code, action), Text("GI_Sys_AppTitle"),
                   mb::kOk | mb::kIconWarning | mb::kTopmost);
}
