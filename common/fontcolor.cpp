#include "common/fontcolor.h"

#include <cstdlib>

namespace {

// a * b / c rounded half away from zero, as the desktop's MulDiv (c > 0, small operands).
int MulDivRounded(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

int ClampHeight(long long h) {
    if (h < 0) h = -h;
    if (h < 1) return 1;
    if (h > TFont::kMaxHeight) return TFont::kMaxHeight;
    return static_cast<int>(h);
}

}  // namespace

void TFont::SetHeight(int h) {
    height_ = ClampHeight(h);
}

int TFont::Size() const {
    return MulDivRounded(height_, 72, kPixelsPerInch);
}

void TFont::SetSize(int points) {
    const long long p = std::llabs(static_cast<long long>(points));
    height_ = ClampHeight((p * kPixelsPerInch * 2 + 72) / 144);
}

void CopyFont(TFont* destination, const TFont* source) {
    if (destination == nullptr || source == nullptr) return;
    *destination = *source;
    destination->SetHeight(source->Height());
}
