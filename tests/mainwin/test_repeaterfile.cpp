// Repeater-list files: the layout written from a bank's list, the list rebuilt from a file in
// either form, the cuts, the overflow, the model codes, and the key files that change nothing.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <fstream>
#include <iterator>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/imageops.h"
#include "image/kpdfile.h"
#include "mainwin/repeaterfile.h"
#include "platform/filedialog.h"
#include "tests/mainwin/mainrig.h"

namespace {

// Answers the current-bank question as the list sheet of `bank` does.
struct BankOnShow {
    // Registers this object's address as the listener's context, so the object must stay in place
    // while it lives; the destructor removes the same function and context pair. ReadRepeaterFile
    // and WriteRepeaterFile take no bank, so a test keeps one of these alive around them to say
    // which bank is meant.
    explicit BankOnShow(int b) : bank(b) { TheEvMan().AddListener(&BankOnShow::On, this); }
    ~BankOnShow() { TheEvMan().RemoveListener(&BankOnShow::On, this); }
    static void On(void* self, const cmcEvRec& e) {
        // Other event codes pass unanswered, so the listener does not disturb the rest of the
        // window's traffic.
        if (e.code == ev::AskCurrentBank) TheEvMan().AnswerValue(static_cast<BankOnShow*>(self)->bank);
    }
    int bank;
};

// One ten-byte entry of the file: the two frequencies, four bytes each, then two bytes of packed
// settings. Bits 3 and 4 of b8 hold the RF power code.
struct Entry {
    uint32_t rx = 0, tx = 0;
    uint8_t b8 = 0, b9 = 0;
};

// A repeater-list file of the current form from a header and entries.
std::string WriteV4(const std::string& path, std::array<uint8_t, 8> header, const std::vector<Entry>& entries,
                    int extra_bytes = 1) {
    // The file is built in an image of its own, so making the input never touches the document
    // under test. In the header, byte 1 is the entry count, bit 0 of byte 2 the area, byte 3 H1
    // and byte 4 H2.
    cmcEeprom image;
    image.SetSize(cuiMain::kDocumentSize);
    for (int i = 0; i < 8; ++i) image.SetByte(i, header[static_cast<size_t>(i)]);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int at = 8 + 10 * static_cast<int>(i);
        for (int k = 0; k < 4; ++k) {
            // Frequencies are stored highest byte first: k = 0 shifts by 24, k = 3 by 0.
            image.SetByte(at + k, static_cast<uint8_t>(entries[i].rx >> (24 - 8 * k)));
            image.SetByte(at + 4 + k, static_cast<uint8_t>(entries[i].tx >> (24 - 8 * k)));
        }
        image.SetByte(at + 8, entries[i].b8);
        image.SetByte(at + 9, entries[i].b9);
    }
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(rptfile::kModelCode);
    file.SetSubCode(0);
    file.SetMapRev(4);
    file.SetAdrBit(16);
    // The last address is inclusive, hence the minus one. With 20 entries and one extra byte it is
    // 8 + 200 + 1 - 1 = 208; with no entries it is 8. The second range, {1, 0}, ends before it
    // starts and so holds nothing.
    const int last = 8 + 10 * static_cast<int>(entries.size()) + extra_bytes - 1;
    EXPECT_EQ(file.Write(path, {{0, last}, {1, 0}}), kKpdOk);
    return path;
}

// The data of a repeater-list file and the last address it holds.
struct FileData {
    cmcEeprom image;
    int last = -1;
    int map_rev = 0;
};
FileData ReadFile(const std::string& path) {
    FileData d;
    d.image.SetSize(cuiMain::kDocumentSize);
    cmcKpdFile file;
    file.SetImage(&d.image);
    file.SetModelCode(rptfile::kModelCode);
    file.SetSubCode(0);
    // Accepts any map revision, so that the caller can check the one found instead of the read
    // failing on it.
    file.SetMapRevCheck([](int) { return true; });
    EXPECT_EQ(file.Read(path, nullptr), kKpdOk);
    d.map_rev = file.GetMapRev();
    // The file object is only asked whether a given range is covered, so the end is found by
    // trying each one. The loop runs on after a match and keeps the highest; last stays -1 if none
    // matches. The limit of 1000 is well above 208, the end of a full list of 20.
    for (int last = 0; last < 1000; ++last) {
        const CloneAddressRanges r{{0, last}, {1, 0}};
        if (file.CheckCoverage(&r) == 0) d.last = last;
    }
    return d;
}

// The main window with a folder for the files and scripted answers for the file dialogs. Record
// returns a decoded copy of a record; a change to it reaches the document only through Store.
struct RptRig : MainRig {
    RptRig() {
        MakeForm();
        folder = dir.path().toStdString() + "/";
    }
    indMain& M() { return Main(); }
    datCh Record(ChKind kind, int index) {
        datCh r(&M().Document);
        r.Decode(kind, index);
        return r;
    }
    std::string folder;
    ScriptedFileDialogs dialogs;
};

constexpr uint32_t kFreq = 450012500;

// The two tables are not inverses. Values 1 and 2 come back as they were (1 to code 2 to 1), but 0
// and 3 both save as code 0, which loads as 3. Code 1 loads as 0 and is not written for any of the
// four values.
TEST(RepeaterFile, RfPowerCodes) {
    const int codes[] = {0, 2, 3, 0};
    const int back[] = {3, 0, 1, 2};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(rptfile::RfPowerToCode(v), codes[v]);
        EXPECT_EQ(rptfile::RfPowerFromCode(v), back[v]);
    }
}

// Each case loads a file into bank 2, checks the list, then saves it and checks the bytes. The
// window is shared by all cases, so a case starts from the list that the earlier ones left, and
// their order decides which row events are expected.
TEST(RepeaterFile, LoadsSavesAndKeepsTheDocumentOnSave) {
    RptRig rig;
    BankOnShow shown(2);
    indMain& m = rig.M();
    struct Case {
        const char* what;
        ChKind kind;
        std::array<uint8_t, 8> header;
        int entries;
        int want_count, want_h1, want_h2;
    };
    const Case cases[] = {
        {"empty list", kKindRpt, {8, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0},
        {"20 entries", kKindRpt, {8, 20, 1, 3, 0, 0, 0, 0}, 20, 20, 3, 0},
        {"count 25 cut to 20, H1 21 none", kKindRpt, {8, 25, 0, 21, 0, 0, 0, 0}, 20, 20, 0, 0},
        {"VEXA with H2", kKindVexaRpt, {8, 4, 1, 2, 4, 0, 0, 0}, 4, 4, 2, 4},
        {"VEXA H2 31 none", kKindVexaRpt, {8, 2, 0, 1, 31, 0, 0, 0}, 2, 2, 1, 0},
        {"VEXA file into an LTR list: H2 dropped", kKindRpt, {8, 3, 1, 2, 3, 0, 0, 0}, 3, 3, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        // Byte 8 is 0x01 | 0x04 | 0x08 = 0x0D, which carries RF power code 1. The receive
        // frequency rises by 12500 per entry, so the first record can be told from the others.
        for (int i = 0; i < c.entries; ++i)
            entries.push_back({kFreq + 12500u * static_cast<uint32_t>(i), kFreq + 5000000u, 0x01 | 0x04 | (1 << 3), 0x80});
        const std::string path = WriteV4(rig.folder + "in.kpd", c.header, entries);
        CodeLog log;
        // Read before the load, since the event expected depends on the direction of the change:
        // 20 entries over 20 send neither event, while a VEXA list going from 4 to 2 sends one
        // RowsDeleted, not one per row.
        const int old = BankListCount(2, c.kind);
        m.TakeCompareCopy();
        EXPECT_EQ(m.ReadRepeaterFile(path, c.kind), 0) << c.what;
        EXPECT_EQ(BankListCount(2, c.kind), c.want_count) << c.what;
        const rptfile::BankValues v = rptfile::ReadBankValues(m.Document, 2, c.kind);
        EXPECT_EQ(v.h1, c.want_h1) << c.what;
        EXPECT_EQ(v.h2, c.want_h2) << c.what;
        EXPECT_EQ(v.area, c.header[2] & 1) << c.what;
        EXPECT_EQ(m.Modified, 1) << c.what;
        EXPECT_EQ(log.Count(ev::RowsInserted), c.want_count > old ? 1 : 0) << c.what;
        EXPECT_EQ(log.Count(ev::RowsDeleted), c.want_count < old ? 1 : 0) << c.what;
        EXPECT_EQ(m.GetRepeaterFileName(), path);
        if (c.want_count > 0) {
            // The records of all banks of a kind lie in one pool; BankListFirst gives the index at
            // which this bank's part begins.
            const datCh r = rig.Record(c.kind, BankListFirst(2, c.kind));
            EXPECT_EQ(static_cast<uint32_t>(r.RptRxFreq), kFreq) << c.what;
            EXPECT_EQ(r.RptRfPo, 0) << c.what;  // code 1
            if (c.kind == kKindRpt) {
                EXPECT_EQ(r.RptRxDat, 1);
                EXPECT_EQ(r.RptTxDat, 0);
                EXPECT_EQ(r.RptNar, 3);
                EXPECT_EQ(r.RptPhone, 1);
            }
        }
        // Saved back: the same header and entries, one byte more; the document unchanged.
        const cmcEeprom before(m.Document);
        // Modified is 1 here from the load. Writing a repeater file must not clear it, because the
        // document itself has not been saved.
        const int modified = m.Modified;
        const std::string out = rig.folder + "out.kpd";
        EXPECT_EQ(m.WriteRepeaterFile(out, c.kind), 0) << c.what;
        EXPECT_FALSE(m.Document.Differs(before)) << c.what;
        EXPECT_EQ(m.Modified, modified);
        const FileData d = ReadFile(out);
        EXPECT_EQ(d.map_rev, 4);
        // One byte past the entries: 20 entries fill addresses 8 to 207, and the file ends at 208.
        EXPECT_EQ(d.last, 8 + 10 * c.want_count) << c.what;
        EXPECT_EQ(d.image.GetByte(1), c.want_count) << c.what;
        EXPECT_EQ(d.image.GetByte(3), c.want_h1) << c.what;
        EXPECT_EQ(d.image.GetByte(4), c.kind == kKindVexaRpt ? c.want_h2 : 0) << c.what;
        if (c.want_count > 0) {
            // Code 1 loaded as RF power 0, which saves as code 0.
            EXPECT_EQ(d.image.GetByte(8 + 8), c.kind == kKindVexaRpt ? 0x06 : 0x05) << c.what;
            EXPECT_EQ(d.image.GetByte(8 + 9), c.kind == kKindVexaRpt ? 0x01 : 0x80) << c.what;
        }
        std::ifstream in(out, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("#Comment=Repeater Data"), std::string::npos);
    }
}

// Follows RF power 0 through a whole save and load, where it does not survive: it is written as
// code 0 and comes back as 3.
TEST(RepeaterFile, RfPowerZeroSavesAsCodeZeroAndLoadsAsThree) {
    RptRig rig;
    BankOnShow shown(1);
    indMain& m = rig.M();
    ASSERT_EQ(m.ReadRepeaterFile(WriteV4(rig.folder + "a.kpd", {8, 1, 0, 0, 0, 0, 0, 0}, {{kFreq, kFreq, 0, 0}}),
                                 kKindRpt),
              0);
    datCh r = rig.Record(kKindRpt, BankListFirst(1, kKindRpt));
    EXPECT_EQ(r.RptRfPo, 3);
    r.RptRfPo = 0;
    // Without this the save would see the loaded 3, which is also written as code 0, and the next
    // check would pass without having tried value 0.
    r.Store();
    ASSERT_EQ(m.WriteRepeaterFile(rig.folder + "b.kpd", kKindRpt), 0);
    // Address 16 is byte 8 of the first entry, as entries start at 8; the shift and mask take out
    // bits 3 and 4.
    EXPECT_EQ((ReadFile(rig.folder + "b.kpd").image.GetByte(16) >> 3) & 3, 0);
    ASSERT_EQ(m.ReadRepeaterFile(rig.folder + "b.kpd", kKindRpt), 0);
    EXPECT_EQ(rig.Record(kKindRpt, BankListFirst(1, kKindRpt)).RptRfPo, 3);
}

// The form with map revision 3 has H1 in byte 1, the count in byte 4 and entries from address 14.
// Its end does not follow the count: a file with 3 entries must still reach 14 + 10 * 20 = 214,
// and one ending at 200 is refused with the coverage message.
TEST(RepeaterFile, OlderFormNeedsExactCoverage) {
    RptRig rig;
    BankOnShow shown(0);
    indMain& m = rig.M();
    auto write_v3 = [&](const std::string& name, int last) {
        cmcEeprom image;
        image.SetSize(cuiMain::kDocumentSize);
        image.SetByte(0, 1);  // area bit
        image.SetByte(1, 2);  // H1
        image.SetByte(4, 3);  // N
        for (int i = 0; i < 3; ++i) {
            const int at = 14 + 10 * i;
            image.SetByte(at, 0x1A);
            image.SetByte(at + 3, static_cast<uint8_t>(i + 1));
        }
        cmcKpdFile file;
        file.SetImage(&image);
        file.SetModelCode(rptfile::kModelCode);
        file.SetSubCode(0);
        file.SetMapRev(3);
        file.SetAdrBit(16);
        EXPECT_EQ(file.Write(rig.folder + name, {{0, last}, {1, 0}}), kKpdOk);
        return rig.folder + name;
    };
    const cmcEeprom before(m.Document);
    EXPECT_EQ(m.ReadRepeaterFile(write_v3("short.kpd", 200), kKindRpt), 1);
    EXPECT_FALSE(m.Document.Differs(before));
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].text, KpdFileErrorText(kKpdCoverage));
    EXPECT_EQ(m.ReadRepeaterFile(write_v3("full.kpd", 214), kKindRpt), 0);
    EXPECT_EQ(BankListCount(0, kKindRpt), 3);
    const rptfile::BankValues v = rptfile::ReadBankValues(m.Document, 0, kKindRpt);
    EXPECT_EQ(v.h1, 2);
    EXPECT_EQ(v.area, 1);
}

// Covers two kinds of refusal. A file with the wrong model code returns 1 and shows the model
// message, and a failed open also keeps the document's file name. A list too long for the pool is
// turned down as a whole, not cut to fit.
TEST(RepeaterFile, ForeignFilesAndOverflowChangeNothing) {
    RptRig rig;
    BankOnShow shown(3);
    indMain& m = rig.M();
    // A document saved as a clone file is not a repeater-list file, and the other way round.
    const std::string doc = rig.folder + "doc.kpd";
    ASSERT_EQ(m.SaveDocumentOp(doc), 0);
    const cmcEeprom before(m.Document);
    EXPECT_EQ(m.ReadRepeaterFile(doc, kKindRpt), 1);
    EXPECT_EQ(rig.boxes.Shown().back().text, KpdFileErrorText(kKpdModel));
    const std::string rpt = WriteV4(rig.folder + "r.kpd", {8, 1, 0, 0, 0, 0, 0, 0}, {{kFreq, kFreq, 0, 0}});
    EXPECT_EQ(m.OpenDocumentOp(rpt, false), 1);
    EXPECT_EQ(rig.boxes.Shown().back().text, KpdFileErrorText(kKpdModel));
    EXPECT_FALSE(m.Document.Differs(before));
    EXPECT_EQ(m.GetDocumentFileName(), doc);

    // Every bank can always take its 20 entries from a consistent pool; an image whose other
    // counts already use more than the pool leaves bank 3 too little.
    SetBankListCount(3, 0, kKindRpt);
    SetBankListCount(0, 150, kKindRpt);
    // The pool holds 160 entries for all banks together. If only bank 0 has any, 160 - 150 leaves
    // 10, and the file gets 11. The result must be below 20, so that left + 1 stays within a
    // bank's own limit and the pool is what stops the load.
    const int left = std::max(0, 160 - BankListTotal(kKindRpt));
    ASSERT_LT(left, 20);
    // Copied after the counts were set, so that the comparison covers the load alone.
    const cmcEeprom full(m.Document);
    const size_t boxes = rig.boxes.Shown().size();
    std::vector<Entry> over(static_cast<size_t>(left + 1), Entry{kFreq, kFreq, 0, 0});
    // The return value is 0 here too, as after a load that worked; the overflow shows only in the
    // error box and the unchanged document.
    EXPECT_EQ(m.ReadRepeaterFile(WriteV4(rig.folder + "o.kpd", {8, static_cast<uint8_t>(left + 1), 0, 0, 0, 0, 0, 0}, over),
                                 kKindRpt),
              0);
    EXPECT_FALSE(m.Document.Differs(full));
    ASSERT_EQ(rig.boxes.Shown().size(), boxes + 1);
    // The mask keeps the icon bits of the message box flags and drops the button bits.
    EXPECT_EQ(rig.boxes.Shown().back().flags & 0xF0, mb::kIconError);
}

// Each answer is queued just before the operation that uses it, so the dialogs are recorded in
// call order: 0 and 1 for the repeater open and save, 2 and 3 for the key files. Cancelling
// returns 1. The key file operations return 0 once a name is chosen, though k.key does not exist
// before or after. No bank listener is needed, as no list is read or written.
TEST(RepeaterFile, DialogsAndKeyFilesChangeNothing) {
    RptRig rig;
    indMain& m = rig.M();
    const cmcEeprom before(m.Document);
    rig.dialogs.Cancel();
    EXPECT_EQ(m.OpenRepeaterFileOp(kKindRpt), 1);
    rig.dialogs.Cancel();
    EXPECT_EQ(m.SaveRepeaterFileOp(kKindRpt), 1);
    rig.dialogs.Answer(rig.folder + "k.key");
    EXPECT_EQ(m.OpenKeyFileOp(), 0);
    rig.dialogs.Answer(rig.folder + "k.key");
    EXPECT_EQ(m.SaveKeyFileOp(), 0);
    ASSERT_EQ(rig.dialogs.Shown().size(), 4u);
    EXPECT_EQ(rig.dialogs.Shown()[1].file_name, "Untitled");
    EXPECT_NE(rig.dialogs.Shown()[0].filter.find("Repeater"), std::string::npos);
    EXPECT_NE(rig.dialogs.Shown()[2].filter.find("Key"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(rig.folder + "k.key")));
    EXPECT_FALSE(m.Document.Differs(before));
    EXPECT_EQ(m.Modified, 0);
}

}  // namespace
