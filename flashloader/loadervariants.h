// The two loader programs' windows: each variant's write sequence and captions.
#pragma once

#include <QWidget>
#include <memory>

#include "flashloader/loadertexts.h"
#include "flashloader/loaderwindow.h"

LoaderWindowConfig LoaderWindowConfigOf(LoaderVariant variant);
// The variant's window on its own sequence (embedded firmware, the common serial port).
std::unique_ptr<QWidget> MakeLoaderWindow(LoaderVariant variant);
