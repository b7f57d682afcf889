/*
 * Keeps one process-wide pointer to the document host and answers option, view-type and image
 * queries through it, with empty defaults while none is set.
 */
#include "image/document.h"

#include "image/imageplaces.h"

namespace {
DocumentHost* g_host = nullptr;
}

ModelOptionFlags ModelOptionFlags::FromWord(uint32_t word) {
    auto bit = [word](int n) { return ((word >> n) & 1u) != 0; };
    ModelOptionFlags f;
    f.OptDigital = bit(0);
    f.OptNxdnConv = bit(1);
    f.OptNxdnSst = bit(2);
    f.OptNxdnMst = bit(3);
    f.OptLtr = bit(4);
    f.OptAnalogSig = bit(5);
    f.Opt2Tone = bit(6);
    f.Opt5Tone = bit(7);
    f.OptTolq = bit(8);
    f.OptMdc = bit(9);
    f.Opt2T5T = bit(10);
    return f;
}

DocumentHost* GetDocumentHost() {
    return g_host;
}

DocumentHost* SetDocumentHost(DocumentHost* host) {
    // The old pointer is returned so that a caller can restore it afterwards.
    DocumentHost* previous = g_host;
    g_host = host;
    return previous;
}

ModelOptionFlags CurrentModelOptions() {
    return g_host ? g_host->Options() : ModelOptionFlags{};
}

int CurrentViewType() {
    return g_host ? g_host->ViewType() : 0;
}

cmcEeprom* DocumentImageOrNull() {
    if (!g_host) return nullptr;
    cmcEeprom& img = g_host->DocumentImage();
    // An image of another size is treated like a missing document.
    return img.Size() == places::kDocumentSize ? &img : nullptr;
}
