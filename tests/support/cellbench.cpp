/*
 * Lets tests run the cell code without a real user interface: fakes replace the global services,
 * record what the cells ask of them and give prepared answers. CellBench installs these fakes, the
 * settings, the texts and an initial image, and puts the previous globals back when it goes. A
 * test parses a cell, then calls a helper such as Draw, Key or Typed, which builds a capsule and
 * passes it to Run. Run processes the cell and returns a CellCall holding the results and just the
 * events, boxes and requests that this one call added. The logs themselves keep growing over the
 * bench's life, except the canvas, which the drawing helpers start anew.
 */
#include "tests/support/cellbench.h"

#include "cells/channelcells.h"

#include <sys/stat.h>

#include <utility>

#include "cells/calllistcover.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "common/pq_constants.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/kpdfile.h"
#include "image/listops.h"
#include "image/pack.h"
#include "tests/support/testutil.h"

#include <fstream>


// ---- RecordingEventHub ----

RecordingEventHub::RecordingEventHub() : previous_(SetTheEvMan(&hub_)) {
    hub_.AddListener(&RecordingEventHub::OnEvent, this);
}

// The listener goes before the hub is replaced. Hubs that are nested must be destroyed in reverse
// order of creation, or a global pointer to a destroyed hub would be put back.
RecordingEventHub::~RecordingEventHub() {
    hub_.RemoveListener(&RecordingEventHub::OnEvent, this);
    SetTheEvMan(previous_);
}

// Static because the hub calls a plain function with a data pointer; self is the pointer given to
// AddListener.
void RecordingEventHub::OnEvent(void* self, const cmcEvRec& event) {
    static_cast<RecordingEventHub*>(self)->events_.push_back(
        {event.code, event.mode, event.a, event.b, event.Text()});
}

std::vector<RecordedEvent> RecordingEventHub::EventsOf(int code) const {
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : events_)
        if (e.code == code) out.push_back(e);
    return out;
}

// ---- FakeCellUiPort ----

FakeCellUiPort::Request& FakeCellUiPort::Add(Kind kind, const cmcCellCapsule& capsule) {
    // The request gets a capsule object of its own, so a test can inspect it after the caller's
    // capsule is gone. The returned reference is for filling in the remaining fields at once,
    // before another request is added.
    Request& r = requests.emplace_back();
    r.kind = kind;
    r.capsule = std::make_shared<cmcCellCapsule>();
    r.capsule->CopyFrom(capsule);
    return r;
}

void FakeCellUiPort::OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                       const std::string& sheet_key) {
    Request& r = Add(Kind::OptionChooser, capsule);
    r.start_cell_id = start_cell_id;
    r.start_index = start_index;
    r.sheet_key = sheet_key;
}

void FakeCellUiPort::OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                    const std::string& sheet_key, const std::string& param) {
    Request& r = Add(Kind::RowChooser, capsule);
    r.start_cell_id = start_cell_id;
    r.start_index = start_index;
    r.sheet_key = sheet_key;
    r.param = param;
}

void FakeCellUiPort::OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind,
                                        int draw_style) {
    Request& r = Add(Kind::BitField, capsule);
    r.value = value;
    r.first = first;
    r.last = last;
    r.kind_arg = kind;
    r.draw_style = draw_style;
}

void FakeCellUiPort::OpenPositionEditor(const cmcCellCapsule& capsule, const std::string& text, int kind) {
    Request& r = Add(Kind::Position, capsule);
    r.text = text;
    r.kind_arg = kind;
}

void FakeCellUiPort::OpenSegmentPatternEditor(const cmcCellCapsule& capsule, int kind, uint32_t pattern) {
    Request& r = Add(Kind::SegmentPattern, capsule);
    r.kind_arg = kind;
    r.pattern = pattern;
}

void FakeCellUiPort::OpenSegmentTextEditor(const cmcCellCapsule& capsule, const std::vector<uint8_t>& start_bytes,
                                           bool select_all, int length,
                                           const std::array<uint16_t, 16>& user_glyphs) {
    Request& r = Add(Kind::SegmentText, capsule);
    r.start_bytes = start_bytes;
    r.select_all = select_all;
    r.length = length;
    r.user_glyphs = user_glyphs;
}

// ---- FakeCellHost ----

void FakeCellHost::ShowModelImageWindow(const cmcCellCapsule& capsule) {
    // A capsule without a cell is recorded as -1, so the call still shows up in the list.
    model_image_windows.push_back(capsule.Cell ? capsule.Cell->CellId : -1);
}

void FakeCellHost::ShowRepeaterSetWindow(const cmcCellCapsule& capsule, int list_kind) {
    repeater_windows.push_back({capsule.Cell ? static_cast<int>(capsule.Cell->CellId) : -1, list_kind});
}

std::optional<std::array<uint8_t, 16>> FakeCellHost::AskRdWrPassword(const std::array<uint8_t, 17>& current) {
    // The request is logged even when no answer is queued. Answers are used up from the front, one
    // for each call; an empty queue returns nothing.
    password_requests.push_back(current);
    if (password_answers.empty()) return std::nullopt;
    std::optional<std::array<uint8_t, 16>> answer = password_answers.front();
    password_answers.pop_front();
    return answer;
}

CellTreeNode FakeCellHost::AddTreeNode(CellTreeNode parent, std::string text, int image_index) {
    tree.push_back({parent, std::move(text), image_index, -1, false});
    // A node's handle is its position in tree plus one: the third node added gets handle 3 and
    // lives in tree[2]. Removing or reordering entries would make handles already given out point
    // to other nodes.
    return static_cast<CellTreeNode>(tree.size());
}

std::vector<CellTreeNode> FakeCellHost::TreeChildren(CellTreeNode node) const {
    std::vector<CellTreeNode> out;
    // Scans the whole flat list, so children come back in the order they were added; grandchildren
    // are left out because only the direct parent is compared.
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i].parent == node) out.push_back(static_cast<CellTreeNode>(i + 1));
    return out;
}

std::string FakeCellHost::TreeNodeText(CellTreeNode node) const {
    // The range test comes first because node - 1 is used as an index; handles such as 0 or one
    // past the last node give an empty text.
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) ? tree[node - 1].text : std::string();
}

int FakeCellHost::TreeNodeImageIndex(CellTreeNode node) const {
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) ? tree[node - 1].image_index : -1;
}

int FakeCellHost::TreeNodeOverlayIndex(CellTreeNode node) const {
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) ? tree[node - 1].overlay_index : -1;
}

bool FakeCellHost::TreeNodeExpanded(CellTreeNode node) const {
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) && tree[node - 1].expanded;
}

void FakeCellHost::SelectTreeNode(CellTreeNode node) {
    selected_nodes.push_back(node);
    selected_node = node;
}

void FakeCellHost::ShowKeyLoadWindow(const cmcCellCapsule& capsule) {
    Log("ShowKeyLoadWindow", std::to_string(capsule.Cell ? capsule.Cell->CellId : -1));
}

void FakeCellHost::ShowLanguageDialog(const cmcCellCapsule& capsule) {
    Log("ShowLanguageDialog", std::to_string(capsule.Cell ? capsule.Cell->CellId : -1));
}

void FakeCellHost::ShowRingerWindow(const cmcCellCapsule& capsule, const std::string& name) {
    Log("ShowRingerWindow", std::to_string(capsule.Cell ? capsule.Cell->CellId : -1) + " " + name);
}

int FakeCellHost::RunAdjustCommand(int code, int value, uint8_t* byte, bool with_reply) {
    // When RecordAdjust returns false the command counts as failed: the result is 0 and the
    // caller's byte stays as it was.
    if (!RecordAdjust("Command", code, value, with_reply)) return 0;
    // Without a reply the byte gets the low eight bits of the value sent, so 0x1FF comes back as
    // 0xFF.
    if (byte && !with_reply) *byte = static_cast<uint8_t>(value & 0xFF);
    // With a reply the byte changes only if the test has set adjust_reply; otherwise it is left
    // alone, though the command still returns 1.
    if (byte && with_reply && adjust_reply) *byte = *adjust_reply;
    return 1;
}

QImage FakeCellHost::Picture(std::string_view name) const {
    const auto it = pictures.find(name);
    // An unknown name gives a null image, so a test needs to register only the pictures it cares
    // about.
    return it == pictures.end() ? QImage() : it->second;
}

int FakeCellHost::SelectCellHelp(const cmcCellObj& cell) {
    help_cells.push_back(cell.CellId);
    return help_topic;
}

void FakeCellHost::ShowContextHelp(const std::string& help_file, int topic) {
    help_popups.push_back({help_file, topic, {}});
}

// ---- RecordingCanvas ----

void RecordingCanvas::FillPolygon(std::span<const CellPoint> points) {
    Call& c = calls.emplace_back();
    c.op = Op::FillPolygon;
    // The brush colour is copied at the time of the call, since the cell may change it before the
    // next shape.
    c.brush = brush_color;
    c.points.assign(points.begin(), points.end());
}

void RecordingCanvas::StretchDraw(const WinRect& rect, const QImage& picture) {
    Call& c = calls.emplace_back();
    c.op = Op::StretchDraw;
    c.brush = brush_color;
    c.rect = rect;
    // Only the size of the picture is kept, so tests can compare which size was drawn but not its
    // pixels.
    c.picture_size = picture.size();
}

void RecordingCanvas::Draw(int x, int y, const QImage& picture) {
    Call& c = calls.emplace_back();
    c.op = Op::Draw;
    c.brush = brush_color;
    c.x = x;
    c.y = y;
    c.picture_size = picture.size();
}

// ---- CellBench ----

namespace {

// The lines of the shipped text table, read once.
const std::vector<std::string>& ShippedLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        // Opened in binary mode, so a carriage return before the line feed stays in the line and
        // is cut off below. If the file cannot be opened, the list stays empty for the rest of the
        // program run.
        std::ifstream in(BinDir() + "/PQ6110KA.OVL", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
        }
        return out;
    }();
    return lines;
}

bool IsListEditEvent(int code) {
    // The range tests rely on the numbering of the event codes: a code placed between the first
    // and last of a range counts as a list edit too.
    return (code >= ev::InsertChannel && code <= ev::DeleteProfileEntry) ||
           (code >= ev::InsertLtrRepeater && code <= ev::DeleteVexaRepeater) || code == ev::DeleteMenuCategory;
}

// The data pointer must be a vector of int; Run passes the hook_flags of its result.
void RecordHook(void* data, cmcCellCapsule&, int flags) { static_cast<std::vector<int>*>(data)->push_back(flags); }

}  // namespace

std::vector<RecordedEvent> CellCall::EventsOf(int code) const {
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : events)
        if (e.code == code) out.push_back(e);
    return out;
}

// Each Set call returns the object installed before, which is kept for the destructor. The order
// matters: the settings and texts are in place before the initial image is loaded, because its
// file name is looked up as a text.
CellBench::CellBench(std::vector<std::string> text_lines) {
    const std::string dir = dir_.path().toStdString();
    ::mkdir((dir + "/locks").c_str(), 0700);
    // The settings files and locks live in the bench's temporary directory, so tests neither read
    // nor change the user's own settings.
    indEnviron::Places places{SettingsStore(dir + "/user/settings.conf", true),
                              SettingsStore(dir + "/machine/settings.conf", false), dir + "/locks"};
    settings = std::make_unique<indEnviron>(kAppMutexName, kAppSettingsKey, kAppSettingsKey, std::move(places));
    previous_environ_ = SetEnviron(settings.get());
    previous_port_ = SetCellUiPort(&port);
    previous_host_ = SetCellHost(&host);
    host.clipboard = &clipboard;
    grid = std::make_unique<QWidget>();
    option_cache = std::make_unique<cmcFCache>();
    previous_cache_ = SetTheFCache(option_cache.get());
    previous_row_host_ = SetRowCommandHost(&CellsRowCommandHost());
    lang_ = std::make_unique<cmcGLang>(BinDir());
    lang_->OpenLanguageList(BinDir() + "/PQ6110KL.OVL");
    previous_lang_ = SetTheGLang(lang_.get());
    SetTexts(std::move(text_lines));
    lang_->SelectLanguage(0);
    events.Hub().AddListener(&CellBench::OnEvent, this);
    LoadInitialImage(0);
    // As the main window does while it builds its interface.
    cells::ResetTrunkBankTable();
}

CellBench::~CellBench() {
    // The globals are put back here, in the destructor's body, because the members they point to
    // are destroyed only after it ends.
    events.Hub().RemoveListener(&CellBench::OnEvent, this);
    cells::ResetTrunkBankTable();
    SetTheGLang(previous_lang_);
    SetRowCommandHost(previous_row_host_);
    SetTheFCache(previous_cache_);
    SetTheGTex(previous_texts_);
    SetCellHost(previous_host_);
    SetCellUiPort(previous_port_);
    SetEnviron(previous_environ_);
}

void CellBench::OnEvent(void* self, const cmcEvRec& event) {
    auto* bench = static_cast<CellBench*>(self);
    // A question gets the pair set with SetAnswer for its code, or no answer from the bench if
    // none is set. The early return keeps questions from being applied as list edits.
    if (event.mode == cmcEvRec::Asked) {
        const auto it = bench->answers_.find(event.code);
        if (it != bench->answers_.end()) bench->events.Hub().AnswerPair(it->second.first, it->second.second);
        return;
    }
    // With apply_list_events off, the edit event is still recorded but the document stays as it
    // is, so a test can look at the request alone.
    if (bench->apply_list_events && IsListEditEvent(event.code)) ApplyListEditEvent(event.code, event.a, event.b);
}

// Reads into a local image first. If the file cannot be read, the function returns without a
// message and the defaults and the document keep their former contents.
void CellBench::LoadInitialImage(int model_type) {
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(0);
    file.SetMapRevCheck([](int map_rev) { return map_rev < 4; });
    CloneAddressRanges ranges{{0, 65407}, {1, 0}};
    if (file.Read(BinDir() + "/" + LookupText("GI_App_InitialFile", model_type), &ranges) != kKpdOk) return;
    // The image is unpacked in place, being both source and target. Defaults and document are then
    // assigned from the same result, so they start out equal.
    pack::UnpackDefaultImage(image, {&image, false});
    document.defaults.Assign(image);
    document.document.Assign(image);
}

// The type is held in both the settings and the document, and both must agree. Loading the image
// again discards edits made so far, so call this before preparing channels.
void CellBench::SetModelType(int model_type) {
    settings->ModelType = model_type;
    document.model_type = model_type;
    LoadInitialImage(model_type);
}

// Kept in two places like the model type, but without loading an image, so edits to the document
// survive.
void CellBench::SetViewType(int view_type) {
    settings->ViewType = view_type;
    document.view_type = view_type;
}

int CellBench::AddChannels(int bank, int n, const std::function<void(datCh&, int)>& edit) {
    // New channels go behind the existing ones: if a bank starts at channel 100 and holds 3,
    // adding 2 uses 103 and 104, and 103 is returned.
    const int first = BankFirstChannel(bank) + BankChannelCount(bank);
    for (int i = 0; i < n; ++i) {
        const int index = first + i;
        // The insertion is made by the bench's own listener, so it needs apply_list_events to be
        // on. It must come before EditRecord, which decodes the record at the new index.
        events.Hub().Send(ev::InsertChannel, bank, index);
        if (edit) EditRecord(GetChannelKind(), index, [&](datCh& r) { edit(r, index); });
    }
    return first;
}

void CellBench::EditRecord(ChKind kind, int index, const std::function<void(datCh&)>& edit) {
    datCh record(&document.document);
    record.Decode(kind, index);
    edit(record);
    // The edit works on a decoded record; without this step its changes would not be stored.
    record.StoreAndReload();
}

datCh CellBench::Record(ChKind kind, int index) {
    datCh record(&document.document);
    record.Decode(kind, index);
    return record;
}

void CellBench::SetAnswer(int code, intptr_t value, intptr_t value2) { answers_[code] = {value, value2}; }

void CellBench::ClearAnswer(int code) { answers_.erase(code); }

CellCall CellBench::Run(cmcCellCapsule& capsule, int notify) {
    CellCall call;
    // Remembers how long each log is now, so that only entries added by this call are copied
    // below. Positions are kept rather than iterators, because growing a vector can invalidate
    // those. With 5 events before and 7 after, the result gets the last two.
    const size_t events_before = events.Events().size();
    const size_t boxes_before = message_boxes.Shown().size();
    const size_t port_before = port.requests.size();
    const int countdown_before = host.countdown_restarts;
    const int modified_before = host.modified_refreshes;
    const size_t help_before = host.help_popups.size();
    const size_t shapes_before = canvas.calls.size();
    // The hook writes straight into the local result. It is therefore cleared again before the
    // capsule is copied and returned, so that neither capsule keeps a pointer into call.
    capsule.RefreshHook = {&RecordHook, &call.hook_flags};
    call.result = cells::ProcessCell(active, capsule, notify);
    call.text = capsule.Text;
    call.warning = capsule.MarkWarning != 0;
    call.error = capsule.MarkError != 0;
    call.mark_pos = capsule.MarkPos;
    call.font_color = canvas.font_color;
    if (capsule.Cell) {
        call.h_align = capsule.Cell->HAlign;
        call.v_align = capsule.Cell->VAlign;
    }
    // Shapes are taken only if the capsule draws on the bench's own canvas; otherwise the list
    // stays empty, even when an earlier call has drawn something.
    if (capsule.Canvas == &canvas) call.shapes.assign(canvas.calls.begin() + shapes_before, canvas.calls.end());
    call.move_request = capsule.MoveRequest;
    call.move_category = capsule.MoveCategory;
    call.move_cell_id = capsule.MoveCellId;
    call.move_index = capsule.MoveIndex;
    call.next_key = capsule.NextKey;
    call.key = capsule.Key;
    call.command = capsule.Command;
    call.events.assign(events.Events().begin() + events_before, events.Events().end());
    call.boxes.assign(message_boxes.Shown().begin() + boxes_before, message_boxes.Shown().end());
    call.port_requests.assign(port.requests.begin() + port_before, port.requests.end());
    call.countdown_restarts = host.countdown_restarts - countdown_before;
    call.modified_refreshes = host.modified_refreshes - modified_before;
    call.help_popups = static_cast<int>(host.help_popups.size() - help_before);
    capsule.RefreshHook = {};
    call.capsule = std::make_shared<cmcCellCapsule>();
    call.capsule->CopyFrom(capsule);
    return call;
}

CellCall CellBench::Draw(const cmcCellObj& cell) {
    // A new canvas removes the colours left by an earlier drawing, so the font colour in the
    // result comes from this call or the canvas's default.
    canvas = RecordingCanvas();
    auto capsule = MakeCapsule(cell, false);
    capsule->Canvas = &canvas;
    capsule->CellRect = {0, 0, 80, 20};
    return Run(*capsule, 0);
}

CellCall CellBench::Key(const cmcCellObj& cell, int key) {
    // Keyboard input is given a grid and the notify value 1, while Draw uses no grid and 0.
    auto capsule = MakeCapsule(cell, true);
    capsule->Key = key;
    return Run(*capsule, 1);
}

CellCall CellBench::Typed(const cmcCellObj& cell, std::string text) {
    auto capsule = MakeCapsule(cell, true);
    // The text alone is not enough: Mode tells the cell code that the capsule carries typed input.
    capsule->Mode = kModeTyped;
    capsule->InputText = std::move(text);
    return Run(*capsule, 1);
}

CellCall CellBench::Pick(const cmcCellObj& cell, const cmcCellObj& picked) {
    // Answer is a plain pointer, so the picked cell's capsule must live until Run returns; both
    // capsules are locals of this function for that reason.
    auto answer = MakeCapsule(picked, false);
    auto capsule = MakeCapsule(cell, true);
    capsule->Mode = kModePick;
    capsule->Answer = answer.get();
    return Run(*capsule, 1);
}

CellCall CellBench::RowCommand(const cmcCellObj& cell, int command, int first_row, int last_row) {
    auto capsule = MakeCapsule(cell, true);
    capsule->Command = command;
    // Equal rows mean no row selection: 4 and 4 leave the three fields at their defaults, while 4
    // and 6 select rows 4 to 6.
    if (first_row != last_row) {
        capsule->RowSelection = 1;
        capsule->FirstRow = first_row;
        capsule->LastRow = last_row;
    }
    return Run(*capsule, 1);
}

CellCall CellBench::MenuRefresh(const cmcCellObj& item, const cmcCellObj* focused) {
    auto capsule = MakeCapsule(item, false);
    // Declared outside the if, because the capsule keeps a plain pointer to it that must stay
    // valid during Run. With no focused cell, Answer is not set.
    std::unique_ptr<cmcCellCapsule> answer;
    if (focused) {
        answer = MakeCapsule(*focused, false);
        capsule->Answer = answer.get();
    }
    return Run(*capsule, 0);
}

CellCall CellBench::OptionRow(const cmcCellObj& option, const cmcCellObj& opener) {
    canvas = RecordingCanvas();
    // Here Answer holds the cell that opened the chooser, not a picked one, so the option can be
    // drawn in the light of its opener.
    auto origin = MakeCapsule(opener, false);
    auto capsule = MakeCapsule(option, false);
    capsule->Canvas = &canvas;
    capsule->CellRect = {0, 0, 80, 20};
    capsule->Answer = origin.get();
    return Run(*capsule, 0);
}

void CellBench::ResetOptionCache() {
    auto fresh = std::make_unique<cmcFCache>();
    // The new cache is installed before the old one is destroyed, so the global never points to a
    // freed cache. The cache from before the bench stays in previous_cache_ for the destructor.
    SetTheFCache(fresh.get());
    option_cache = std::move(fresh);
}

void CellBench::SetTexts(std::vector<std::string> text_lines) {
    const std::vector<std::string>& shipped = ShippedLines();
    // The test's lines come first, then the shipped ones, and the end marker closes the combined
    // table.
    text_lines.insert(text_lines.end(), shipped.begin(), shipped.end());
    text_lines.push_back("#End_Of_Ovl");
    auto table = std::make_unique<cmcGTex>();
    table->UseLines(std::move(text_lines));
    cmcGTex* previous = SetTheGTex(table.get());
    // Only the first call sees the table from before the bench. On later calls the previous table
    // is the bench's own, which is freed on the next line and must not be restored by the
    // destructor.
    if (!texts_) previous_texts_ = previous;
    texts_ = std::move(table);
}

cmcCellObj& CellBench::Parse(std::string_view text, cmcCellObj* parent, CellLoopCounters* counters) {
    // The bench owns the parsed cells, so tests and capsules may hold references to them while it
    // lives. Text after the first cell definition is ignored here; ParseRow handles several.
    cmcCellObj& cell = cells_.emplace_back();
    ParseCellDefinition(cell, text, counters, parent);
    return cell;
}

cmcCellObj& CellBench::ParseCell(int cell_id, int index, std::string_view category) {
    cmcCellObj& cell = Parse("{(%" + std::string(category) + "." + std::string(cells::CellIdName(cell_id)) + "[0])}");
    // The definition is always parsed with index 0 and the wanted index is set afterwards, so for
    // index 7 the text still says [0].
    cell.Index = index;
    return cell;
}

// Index 3 gives the text "{(%Flex0[3])}"; unlike in ParseCell, the index goes through the parser.
cmcCellObj& CellBench::ParseOption(int index) { return Parse("{(%Flex0[" + std::to_string(index) + "])}"); }

std::vector<cmcCellObj*> CellBench::ParseRow(std::string_view text, cmcCellObj* parent,
                                             CellLoopCounters* counters) {
    std::vector<cmcCellObj*> out;
    while (!text.empty()) {
        cmcCellObj& cell = cells_.emplace_back();
        // The parser returns the text it has not used, which feeds the next round until nothing is
        // left. The same counters are passed each time, so loop counts can carry on from cell to
        // cell. An empty text gives an empty row.
        text = ParseCellDefinition(cell, text, counters, parent);
        out.push_back(&cell);
    }
    return out;
}

std::unique_ptr<cmcCellCapsule> CellBench::MakeCapsule(const cmcCellObj& cell, bool with_grid) {
    auto capsule = std::make_unique<cmcCellCapsule>();
    // The capsule only points to the cell, which must outlive it. The owner is set in both cases;
    // the grid stays unset for drawing and menu calls.
    capsule->Cell = &cell;
    capsule->Owner = grid.get();
    if (with_grid) capsule->Grid = grid.get();
    return capsule;
}
