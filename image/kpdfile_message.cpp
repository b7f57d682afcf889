// The message box of a clone-file result.
#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "image/kpdfile.h"
#include "platform/messagebox.h"

namespace {
std::string Text(const char* key) {
    return LookupText(key, 0);
}
}  // namespace

std::string KpdFileErrorText(int code) {
    const char* key = KpdFileErrorKey(code);
    if (*key == '\0') return {};
    return Text("GI_Mess_FileErr_Headline") + "\n\n" + Text(key);
}

void ShowKpdFileError(int code) {
    if (*KpdFileErrorKey(code) == '\0') return;
    ShowAppMessage(KpdFileErrorText(code), Text("GI_Sys_AppTitle"),
                   mb::kOk | mb::kIconWarning | mb::kTopmost);
}
