/*
 * Pairs each loader variant with its write sequence and port box caption, so that one window class
 * serves both.
 */
#include "flashloader/loadervariants.h"

#include "flashloader/clsMainSeq.h"
#include "flashloader/clsMainSeqOld.h"
#include "flashloader/loadersequence.h"

namespace {

using CurrentSequence = LoaderSequenceOf<clsMainSeq, clsMainSeq::Ready, clsMainSeq::WaitEcho + 1, 0xFFFFFF>;
using OlderSequence = LoaderSequenceOf<clsMainSeqOld, clsMainSeqOld::Ready, clsMainSeqOld::kStateCount,
                                       clsMainSeqOld::kSumLast>;

}  // namespace

// The sequence travels as a factory: nothing is created until TForm1's constructor calls
// make_sequence, after its banner is set.
LoaderWindowConfig LoaderWindowConfigOf(LoaderVariant variant) {
    LoaderWindowConfig config;
    if (variant == LoaderVariant::Older) {
        config.make_sequence = [] { return std::make_unique<OlderSequence>(); };
        config.port_box_caption = "PQ-7720M";
    } else {
        config.make_sequence = [] { return std::make_unique<CurrentSequence>(); };
        config.port_box_caption = "PQ-7720L";
    }
    return config;
}

// The QApplication must already exist, since TForm1's constructor installs an event filter on it.
std::unique_ptr<QWidget> MakeLoaderWindow(LoaderVariant variant) {
    return std::make_unique<TForm1>(LoaderWindowConfigOf(variant));
}
