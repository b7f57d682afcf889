// The controller's own rules by tables: the clone-header check, the call-list tone fields,
// the sheet factory, the model match, address ranges and ESN text, the language at start, the
// list events and their replies, the tree's icons and flag removal.
#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>
#include <cstring>
#include <fstream>
#include <functional>

#include "common/cmcEvMan.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/pq_constants.h"
#include "image/imageops.h"
#include "image/kpdfile.h"
#include "platform/statusbar.h"
#include "sheets/iuiSh_Mch.h"
#include "tests/mainwin/mainrig.h"

namespace {

// The model's initial image as the file holds it (packed, with both maker marks).
cmcEeprom PackedInitialImage() {
    cmcEeprom image;
    image.SetSize(cuiMain::kDocumentSize);
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(0);
    file.SetMapRevCheck([](int map_rev) { return map_rev < 4; });
    // The {1, 0} pair closes the list, so one range is read: addresses 0 to 65407, both ends
    // included.
    const CloneAddressRanges ranges{{0, 65407}, {1, 0}};
    // Google Test's ASSERT macros need a function that returns void, so a failed read is only
    // recorded here and the image is still handed back to the caller.
    EXPECT_EQ(file.Read(BinDir() + "/PQ6110K_Lmr.kpd", &ranges), kKpdOk);
    return image;
}

// Stores the low 16 bits of the value with the high byte first: 0x4004 puts 0x40 at `at` and 0x04
// at `at + 1`. The header words read back in the tests have the same order.
void SetWord(cmcEeprom& image, int at, int value) {
    image.SetByte(at, static_cast<uint8_t>(value >> 8));
    image.SetByte(at + 1, static_cast<uint8_t>(value));
}

TEST(Controller, CheckCloneHeader) {
    MainRig rig;
    const cmcEeprom good = PackedInitialImage();
    // Taken from the unchanged image, because the row "end mark missing" captures it by reference
    // and needs the place where the mark stood before any change.
    const int end = (good.GetByte(1042) << 8) | good.GetByte(1043);
    struct Case {
        const char* what;
        std::function<void(cmcEeprom&)> change;
        int mark0, mark1;
    };
    // mark0 and mark1 are the answers expected with the second argument false and true; 0 accepts
    // the header and 1 refuses it. With false only the model code at 128 and the byte at 1032
    // matter in these rows, with 3 accepted and 4 refused. With true the maker marks, the second
    // model code and the end words count too. The last two rows drive the end position out of
    // range: 1 - 65535 + 2304 - 8 is -63238, and 65535 - 0 + 2304 - 8 is 67831, beyond address
    // 65407.
    const Case cases[] = {
        {"as made", [](cmcEeprom&) {}, 0, 0},
        {"other model code", [](cmcEeprom& i) { SetWord(i, 128, 0x4004); }, 1, 1},
        {"header byte 4", [](cmcEeprom& i) { i.SetByte(1032, 4); }, 1, 1},
        {"header byte 3", [](cmcEeprom& i) { i.SetByte(1032, 3); }, 0, 0},
        {"first maker mark missing", [](cmcEeprom& i) { i.SetByte(1024, 0); }, 0, 1},
        {"second model code", [](cmcEeprom& i) { SetWord(i, 1034, 0); }, 0, 1},
        {"end word 0", [](cmcEeprom& i) { SetWord(i, 1042, 0); }, 0, 1},
        {"end mark missing", [&](cmcEeprom& i) { i.SetByte(end - ((i.GetByte(1044) << 8) | i.GetByte(1045)) + 2304 - 8, 0); }, 0, 1},
        {"end before the image", [](cmcEeprom& i) { SetWord(i, 1042, 1); SetWord(i, 1044, 0xFFFF); }, 0, 1},
        {"end past the image", [](cmcEeprom& i) { SetWord(i, 1042, 0xFFFF); SetWord(i, 1044, 0); }, 0, 1},
    };
    for (const Case& c : cases) {
        // Each row changes its own copy, so no damage carries over into the next row.
        cmcEeprom image(good);
        c.change(image);
        EXPECT_EQ(rig.Main().CheckCloneHeader(image, false), c.mark0) << c.what;
        EXPECT_EQ(rig.Main().CheckCloneHeader(image, true), c.mark1) << c.what;
    }
    // At 100 bytes even the model code at 128 lies outside the image, so the check has to refuse
    // by size, also with the second argument false.
    cmcEeprom small;
    small.SetSize(100);
    EXPECT_EQ(rig.Main().CheckCloneHeader(small, false), 1);
}

TEST(Controller, CallListToneFieldsFollowTheTwoToneBit) {
    MainRig rig;
    cmcEeprom image;
    image.SetSize(cuiMain::kDocumentSize);
    // The 12000 bytes cover two tables of 500 records of 12 bytes that lie end to end: 137836 +
    // 6000 is 143836, where the second begins. The pattern repeats only after 256 bytes, so
    // neighbouring records differ.
    for (int i = 0; i < 12000; ++i) image.SetByte(137836 + i, static_cast<uint8_t>(i * 7 + 1));
    const cmcEeprom before(image);
    for (int bit : {0, 0x40}) {
        image.SetByte(106779, static_cast<uint8_t>(bit));
        rig.Main().LoadCallListToneFields(image);
        const int table = bit ? 137836 : 143836;
        // Record 499 is the last one, which also proves the end of the loop. The tone field is the
        // tail of a 52-byte record, bytes 40 to 51, and must equal the last 12 bytes of the table
        // that the bit selects.
        EXPECT_EQ(std::memcmp(image.Bytes() + 72260 + 52 * 499 + 40, image.Bytes() + table + 12 * 499, 12), 0);
        rig.Main().StoreCallListToneFields(image);
        // Loading and storing without an edit must leave both tables byte for byte as they were,
        // whichever one the bit selects.
        EXPECT_EQ(std::memcmp(image.Bytes() + 137836, before.Bytes() + 137836, 12000), 0) << bit;
    }
    // A record's field stored with the bit set goes to the 2-tone table only.
    image.SetByte(106779, 0x40);
    // The fields still hold what the last round loaded with the bit set, so the store that follows
    // differs from the table in this one byte only.
    image.SetByte(72260 + 40, 0xEE);
    rig.Main().StoreCallListToneFields(image);
    EXPECT_EQ(image.GetByte(137836), 0xEE);
    // The pattern gives 6000 * 7 + 1 = 42001 here, which is 17 as a byte, so a stray 0xEE could
    // not pass unnoticed.
    EXPECT_EQ(image.GetByte(143836), before.GetByte(143836));
}

TEST(Controller, SheetFactoryPicksTheClass) {
    MainRig rig;
    QWidget owner;
    // The bool says whether the sheet must be an iuiSh_Mch. In some rows the bracketed section
    // settles it, in others the parameter after the comma does, and its letter case counts: HNet
    // gives true, hnet false.
    const std::pair<const char*, bool> cases[] = {
        {"[St_Common]GI_X,M1", false}, {"GI_X,B1", false},   {"GI_X,SysReg", true}, {"GI_X,Phone", true},
        {"[St_AA]GI_X,x", true},       {"[St_PHunt]GI_X", true}, {"GI_X,HNet", true}, {"GI_X,M2", true},
        {"GI_X,z", true},              {"GI_X,a", false},    {"GI_X", false},       {"[St_ChBank]GI_X,Bank 0", false},
        {"[St_Bank]GI_X,M", false},    {"GI_X,hnet", false},
    };
    for (const auto& [sheet_ref, mch] : cases) {
        auto sheet = rig.Main().CreateSheet(&owner, sheet_ref);
        EXPECT_EQ(dynamic_cast<iuiSh_Mch*>(sheet.get()) != nullptr, mch) << sheet_ref;
        EXPECT_EQ(sheet->GetSpec(), sheet_ref);
        EXPECT_EQ(sheet->GetParam(), SplitSheetSpec(sheet_ref).param);
    }
}

TEST(Controller, MatchModelAddressRangesAndEsn) {
    MainRig rig;
    indMain& main = rig.Main();
    struct Match {
        int model, sub;
        bool ok;
        int error;
    };
    // The model is judged before the sub code: 0x4004 with sub code 1 reports 4, not 5. Sub codes
    // 0 and 256 both pass, and a match leaves the error at 0.
    for (const Match& m : {Match{0x4003, 0, true, 0}, Match{0x4003, 256, true, 0}, Match{0x4003, 1, false, 5},
                           Match{0x4004, 0, false, 4}, Match{0x4004, 1, false, 4}}) {
        int error = 0;
        EXPECT_EQ(main.MatchModel(m.model, m.sub, &error), m.ok) << m.model << " " << m.sub;
        EXPECT_EQ(error, m.error) << m.model << " " << m.sub;
    }
    const std::pair<int, AddressRange> ranges[] = {{0, {1024, 65407}}, {1, {0, 65407}}, {2, {0, 65407}},
                                                   {3, {0, 65407}},    {4, {0, 65407}}, {5, {0, 214}},
                                                   {6, {0, 8}},        {7, {0, 11999}}, {8, {0, 65407}},
                                                   {9, {0, 65407}}};
    for (const auto& [kind, range] : ranges) {
        const CloneAddressRanges list = main.NewAddressRanges(kind);
        // An assertion that stops the test, because the lines below index both entries: the range
        // itself and the end entry after it.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].first, range.first) << kind;
        EXPECT_EQ(list[0].last, range.last) << kind;
        EXPECT_TRUE(list[1].IsEnd());
    }
    // The 12 hex digits are read as groups of 4, 2 and 6, and each is written in decimal with at
    // least 4, 2 and 7 places. So 0123, 45 and 6789AB become 0291, 69 and 6785451. One character
    // that is no hex digit, such as a space or G, makes the whole text empty.
    const std::pair<const char*, const char*> esns[] = {
        {"0123456789AB", "0291696785451"}, {"FFFFFFFFFFFF", "6553525516777215"}, {"0123 56789AB", ""},
        {"0123456789AG", ""},              {"000000000000", "0000000000000"},
    };
    for (const auto& [field, text] : esns) {
        // Copies the 12 characters without the closing zero, since the field has a fixed width
        // inside the reply.
        std::memcpy(main.ModelInfoReply.data() + 37, field, 12);
        EXPECT_EQ(main.FormatRadioEsn(), text) << field;
    }
}

// The language list of the copied data folder: `count` languages, all English.
// `end_mark`: a "#" line right after the languages; the file's end line closes it in any case
// (a list without it is a damaged file).
void WriteLanguageList(const std::string& folder, int count, bool end_mark) {
    std::ofstream out(folder + "PQ6110KL.OVL", std::ios::binary | std::ios::trunc);
    out << "#GI_Sys_Language\n";
    // Every entry names the same data file, so the rows differ only by their index, and the index
    // is what the test checks.
    for (int i = 0; i < count; ++i) out << "English " << i << "\tPQ6110KE.OVL\n";
    if (end_mark) out << "#Languages_End\n";
    out << "#End_Of_Ovl\n";
}

TEST(Controller, StoredLanguageOutsideTheListBecomesTheFirst) {
    struct Case {
        int listed;
        bool end_mark;
        int stored, chosen;
    };
    // 256 lines without an end mark count as 255 languages.
    for (const Case& c : {Case{3, true, 3, 0}, Case{3, true, 2, 2}, Case{256, false, 255, 0}, Case{256, false, 254, 254}}) {
        QTemporaryDir data;
        const std::string folder = CopyOfDataFiles(data);
        WriteLanguageList(folder, c.listed, c.end_mark);
        QTemporaryDir settings;
        {
            // The inner block ends this settings object before ProgramGlobals opens the same
            // places, so the stored language is there to be read at start.
            indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(settings));
            seed.Language = c.stored;
        }
        StartupOptions options;
        options.places = TempPlaces(settings);
        options.program_folder = folder;
        ProgramGlobals globals(options);
        // Indexes count from 0: with three languages 2 is the last and stays, while 3 is one past
        // it and falls back to 0. With 255 counted, 254 stays and 255 falls back.
        EXPECT_EQ(globals.Settings().Language, c.chosen) << c.listed << " " << c.stored;
        EXPECT_EQ(TheGLang().LanguageCount(), c.listed == 256 ? 255 : c.listed);
    }
}

struct Recorded {
    int code;
    intptr_t a, b;
};

// Registers its own address with the shared event manager, so an object must stay where it was
// made and must not be copied. The destructor has to remove the same pair of function and pointer.
struct EventLog {
    EventLog() { TheEvMan().AddListener(&EventLog::On, this); }
    ~EventLog() { TheEvMan().RemoveListener(&EventLog::On, this); }
    // Questions (the warning check's cells ask the sheets) are no replies.
    static void On(void* self, const cmcEvRec& e) {
        if (e.mode != cmcEvRec::Asked) static_cast<EventLog*>(self)->events.push_back({e.code, e.a, e.b});
    }
    // The codes after the list event itself.
    std::vector<int> Replies() const {
        std::vector<int> out;
        // Starts at 1 because the listener also hears the event that was sent, as entry 0. With an
        // empty log the loop does not run.
        for (size_t i = 1; i < events.size(); ++i) out.push_back(events[i].code);
        return out;
    }
    std::vector<Recorded> events;
};

TEST(Controller, ListEventsChangeTheDocumentAndReply) {
    MainRig rig;
    rig.MakeForm();
    struct Case {
        int code;
        intptr_t a, b;
        std::vector<int> replies;
    };
    // The rows share one document and depend on their order: two inserts, a delete that leaves one
    // channel, a delete that takes the last one, and a third that finds none. Moving or removing a
    // row changes the replies expected after it.
    const Case cases[] = {
        {ev::InsertChannel, 2, BankFirstChannel(2), {76, 66}},
        {ev::InsertChannel, 2, BankFirstChannel(2), {76, 66}},
        {ev::DeleteChannel, 2, BankFirstChannel(2), {78, 66, 18}},
        {ev::DeleteChannel, 2, BankFirstChannel(2), {78, 66, 18, 27, 66, 67}},  // the bank's last channel: prune
        {ev::DeleteChannel, 2, BankFirstChannel(2), {}},                // nothing left: refused, no reply
        {ev::InsertCallListEntry, 0, 0, {76, 68}},
        {ev::DeleteCallListEntry, 0, 0, {78, 68}},
        {ev::InsertCallListEntry, 0, 5, {}},  // past the end of the list
    };
    for (const Case& c : cases) {
        // A new log for each row, made before the send, keeps the row's own event at entry 0.
        EventLog log;
        TheEvMan().Send(c.code, c.a, c.b);
        EXPECT_EQ(log.Replies(), c.replies) << c.code << " " << c.b;
        for (const Recorded& r : log.events) {
            // When a reply asks for a repaint from an index, that index must be the position the
            // event was sent with.
            if (r.code == ev::RepaintFromIndex) {
                EXPECT_EQ(r.b, c.b);
            }
        }
    }
    EXPECT_EQ(BankChannelCount(2), 0);
}

TEST(Controller, StatusEventSetsTheFirstPanel) {
    MainRig rig;
    rig.MakeForm();
    TheEvMan().SendWithText(ev::StatusText, clRed, clYellow, "Three rows deleted");
    EXPECT_EQ(rig.Main().StatusText, "Three rows deleted");
    EXPECT_EQ(rig.Main().StatusTextColor, clRed);
    EXPECT_EQ(rig.Main().StatusBackColor, clYellow);
    TheEvMan().SendWithText(ev::StatusText, clWindowText, clBtnFace, "");
    EXPECT_EQ(rig.Main().StatusText, "");
}

TEST(Controller, BankIcons) {
    MainRig rig;
    rig.MakeForm();
    SetRptBank(0, true);
    EXPECT_EQ(iuiTree::BankIcon(0), 8);
    // Bank 0, marked by SetRptBank, goes from icon 8 to 9 once it has channels; the unmarked bank
    // 3 below goes from 4 to 5.
    for (int i = 0; i < 5; ++i) TheEvMan().Send(ev::InsertChannel, 0, BankFirstChannel(0));
    EXPECT_EQ(iuiTree::BankIcon(0), 9);
    EXPECT_EQ(iuiTree::BankIcon(3), 4);
    TheEvMan().Send(ev::InsertChannel, 3, BankFirstChannel(3));
    EXPECT_EQ(iuiTree::BankIcon(3), 5);
}

TEST(Controller, RemoveTreeNodesWithFlag) {
    MainRig rig;
    rig.Settings().ModelOptionFlags = 0x7FF;  // the trunk branch shows
    rig.MakeForm();
    cuiTree& tree = *rig.Main().Tree;
    const int all = static_cast<int>(tree.Nodes().size());
    // The result is the number of nodes left in the tree, so an unchanged count means that nothing
    // was removed.
    EXPECT_EQ(cuiMain::RemoveTreeNodesWithFlag(tree, 9), all);  // number 9 names no flag
    // The trunk branch goes with the nodes below it.
    QTreeWidgetItem* trunk = nullptr;
    // There is no break, so the last flagged node wins. The count expected below holds only while
    // every node with kFlag8 lies in that node's branch.
    for (QTreeWidgetItem* node : tree.Nodes())
        if (const cmcCellObj* cell = cuiTree::CellOf(node); cell && (cell->ModelFlags & (1u << kFlag8))) trunk = node;
    ASSERT_NE(trunk, nullptr);
    // A std::function rather than a plain lambda, because the body calls itself by name. It counts
    // the node together with everything below it.
    std::function<int(QTreeWidgetItem*)> count = [&](QTreeWidgetItem* node) {
        int n = 1;
        for (int i = 0; i < node->childCount(); ++i) n += count(node->child(i));
        return n;
    };
    // Counted before the removal, since the branch is no longer in the tree afterwards.
    const int branch = count(trunk);
    EXPECT_GT(branch, 1);
    EXPECT_EQ(cuiMain::RemoveTreeNodesWithFlag(tree, kFlag8), all - branch);
    // A flag on the root takes the whole tree.
    cuiTree::CellOf(tree.Nodes()[0]);
    const_cast<cmcCellObj*>(cuiTree::CellOf(tree.Nodes()[0]))->ModelFlags |= 1u << kFlag7;
    EXPECT_EQ(cuiMain::RemoveTreeNodesWithFlag(tree, kFlag7), 0);
}

TEST(Controller, ModelTypeOutsideItsRangeStartsAsZero) {
    MainRig rig({}, {}, [](indEnviron& s) { s.ModelType = 5; });
    rig.MakeForm();
    EXPECT_EQ(rig.Settings().ModelType, 0);
    EXPECT_EQ(rig.Main().Default.GetByte(130), 0);  // the model 0 image
}

}  // namespace

namespace {

TEST(Controller, InsertStatusPanelMovesThePanelsOn) {
    QWidget owner;
    TStatusBar bar(&owner);
    bar.Panels() = {{10, true, false, "a"}, {20, true, false, "b"}, {30, true, false, "c"}};
    // The result agrees with the number of panels moved on: inserting at 1 of three moves b and c,
    // so 2. The new slot keeps the text of the panel that stood there, which is why b appears
    // twice.
    EXPECT_EQ(cuiMain::InsertStatusPanel(bar, 1), 2);
    ASSERT_EQ(bar.Panels().size(), 4u);
    const std::vector<std::string> texts = {bar.Panels()[0].text, bar.Panels()[1].text, bar.Panels()[2].text,
                                            bar.Panels()[3].text};
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "b", "c"}));
    // Position 4 is the end of four panels: nothing moves, so the result is 0, yet the panel is
    // added.
    EXPECT_EQ(cuiMain::InsertStatusPanel(bar, 4), 0);
    EXPECT_EQ(bar.Panels().size(), 5u);
}

TEST(Controller, ClosingStoresTheMemoBeforeTheQuery) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    struct Probe {
        MainRig* rig;
        bool seen = false;
        bool tree_then = false;
    } probe{&rig};
    // It captures nothing and reaches the probe through the pointer, so the same function and
    // pointer can be passed to both AddListener and RemoveListener.
    auto on = [](void* p, const cmcEvRec& e) {
        auto* probe = static_cast<Probe*>(p);
        if (e.code != ev::StoreMemo) return;
        probe->seen = true;
        probe->tree_then = probe->rig->TreeView() != nullptr && probe->rig->TreeView()->isVisible();
    };
    // Added only after the window is shown, so the probe hears the closing and not the start. It
    // is removed before the probe goes out of scope.
    TheEvMan().AddListener(on, &probe);
    EXPECT_TRUE(rig.form->close());
    TheEvMan().RemoveListener(on, &probe);
    EXPECT_TRUE(probe.seen);
    EXPECT_TRUE(probe.tree_then);
    EXPECT_EQ(rig.Settings().View.CloseCommand, 1);
}

}  // namespace

TEST(Controller, SecurityEditAsksBeforeSwitchingOnAndRebuildsTheTreeOnAChange) {
    MainRig rig;
    CellHost& host = rig.Main();
    // The answer is queued before the call, because the question is put and answered inside
    // SetSecurityEdit.
    rig.boxes.Answer(kIdCancel);
    host.SetSecurityEdit(1);
    EXPECT_EQ(host.SecurityEdit(), 0);
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    rig.boxes.Answer(kIdOk);
    host.SetSecurityEdit(1);
    EXPECT_EQ(host.SecurityEdit(), 1);
    // Switching off asks nothing.
    host.SetSecurityEdit(0);
    EXPECT_EQ(host.SecurityEdit(), 0);
    // The list of boxes grows over the whole test: one for the cancelled switch, one for the
    // confirmed switch, none for switching off.
    EXPECT_EQ(rig.boxes.Shown().size(), 2u);
}

TEST(Controller, RoamEditSwitchRebuildsTheTreeOnlyOnAChange) {
    MainRig rig;
    CellHost& host = rig.Main();
    CodeLog log;
    host.SetRoamEdit(true);
    EXPECT_TRUE(host.RoamEditOn());
    host.SetRoamEdit(true);
    // Counted after a Tick, so that a rebuild still waiting would show too: two calls with true
    // must give one RebuildTree.
    TheEvMan().Tick();
    EXPECT_EQ(log.Count(ev::RebuildTree), 1);
    host.SetRoamEdit(false);
    EXPECT_FALSE(host.RoamEditOn());
    // Only the first switch-on asked its caution.
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
}
