#include "flashloader/loadervariants.h"

#include "flashloader/clsMainSeq.h"
#include "flashloader/loadersequence.h"

namespace {

using CurrentSequence = LoaderSequenceOf<clsMainSeq, clsMainSeq::Ready, clsMainSeq::WaitEcho + 1, 0xFFFFFF>;

}  // namespace

LoaderWindowConfig LoaderWindowConfigOf(LoaderVariant variant) {
    LoaderWindowConfig config;
    (void)variant;
    config.make_sequence = [] { return std::make_unique<CurrentSequence>(); };
    config.port_box_caption = "PQ-7720L";
    return config;
}

std::unique_ptr<QWidget> MakeLoaderWindow(LoaderVariant variant) {
    return std::make_unique<TForm1>(LoaderWindowConfigOf(variant));
}
