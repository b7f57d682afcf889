#include "tests/support/cellbench.h"

#include <sys/stat.h>

#include <utility>

#include "cells/calllistcover.h"
#include "image/listops.h"


// ---- RecordingEventHub ----

RecordingEventHub::RecordingEventHub() : previous_(SetTheEvMan(&hub_)) {
    hub_.AddListener(&RecordingEventHub::OnEvent, this);
}

RecordingEventHub::~RecordingEventHub() {
    hub_.RemoveListener(&RecordingEventHub::OnEvent, this);
    SetTheEvMan(previous_);
}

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
    model_image_windows.push_back(capsule.Cell ? capsule.Cell->CellId : -1);
}

std::optional<std::array<uint8_t, 16>> FakeCellHost::AskRdWrPassword(const std::array<uint8_t, 17>& current) {
    password_requests.push_back(current);
    if (password_answers.empty()) return std::nullopt;
    std::optional<std::array<uint8_t, 16>> answer = password_answers.front();
    password_answers.pop_front();
    return answer;
}

CellTreeNode FakeCellHost::AddTreeNode(CellTreeNode parent, std::string text, int image_index) {
    tree.push_back({parent, std::move(text), image_index});
    return static_cast<CellTreeNode>(tree.size());
}

std::vector<CellTreeNode> FakeCellHost::TreeChildren(CellTreeNode node) const {
    std::vector<CellTreeNode> out;
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i].parent == node) out.push_back(static_cast<CellTreeNode>(i + 1));
    return out;
}

std::string FakeCellHost::TreeNodeText(CellTreeNode node) const {
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) ? tree[node - 1].text : std::string();
}

int FakeCellHost::TreeNodeImageIndex(CellTreeNode node) const {
    return node >= 1 && node <= static_cast<CellTreeNode>(tree.size()) ? tree[node - 1].image_index : -1;
}

void FakeCellHost::SelectTreeNode(CellTreeNode node) {
    selected_nodes.push_back(node);
    selected_node = node;
}

QImage FakeCellHost::Picture(std::string_view name) const {
    const auto it = pictures.find(name);
    return it == pictures.end() ? QImage() : it->second;
}

// ---- RecordingCanvas ----

void RecordingCanvas::FillPolygon(std::span<const CellPoint> points) {
    Call& c = calls.emplace_back();
    c.op = Op::FillPolygon;
    c.brush = brush_color;
    c.points.assign(points.begin(), points.end());
}

void RecordingCanvas::StretchDraw(const WinRect& rect, const QImage& picture) {
    Call& c = calls.emplace_back();
    c.op = Op::StretchDraw;
    c.brush = brush_color;
    c.rect = rect;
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

CellBench::CellBench(std::vector<std::string> text_lines) {
    const std::string dir = dir_.path().toStdString();
    ::mkdir((dir + "/locks").c_str(), 0700);
    indEnviron::Places places{SettingsStore(dir + "/user/settings.conf", true),
                              SettingsStore(dir + "/machine/settings.conf", false), dir + "/locks"};
    settings = std::make_unique<indEnviron>(kAppMutexName, kAppSettingsKey, kAppSettingsKey, std::move(places));
    previous_environ_ = SetEnviron(settings.get());
    previous_port_ = SetCellUiPort(&port);
    previous_host_ = SetCellHost(&host);
    grid = std::make_unique<QWidget>();
    option_cache = std::make_unique<cmcFCache>();
    previous_cache_ = SetTheFCache(option_cache.get());
    previous_row_host_ = SetRowCommandHost(&CellsRowCommandHost());
    SetTexts(std::move(text_lines));
}

CellBench::~CellBench() {
    SetRowCommandHost(previous_row_host_);
    SetTheFCache(previous_cache_);
    SetTheGTex(previous_texts_);
    SetCellHost(previous_host_);
    SetCellUiPort(previous_port_);
    SetEnviron(previous_environ_);
}

void CellBench::ResetOptionCache() {
    auto fresh = std::make_unique<cmcFCache>();
    SetTheFCache(fresh.get());
    option_cache = std::move(fresh);
}

void CellBench::SetTexts(std::vector<std::string> text_lines) {
    text_lines.push_back("#End_Of_Ovl");
    auto table = std::make_unique<cmcGTex>();
    table->UseLines(std::move(text_lines));
    cmcGTex* previous = SetTheGTex(table.get());
    if (!texts_) previous_texts_ = previous;
    texts_ = std::move(table);
}

cmcCellObj& CellBench::Parse(std::string_view text, cmcCellObj* parent, CellLoopCounters* counters) {
    cmcCellObj& cell = cells_.emplace_back();
    ParseCellDefinition(cell, text, counters, parent);
    return cell;
}

std::vector<cmcCellObj*> CellBench::ParseRow(std::string_view text, cmcCellObj* parent,
                                             CellLoopCounters* counters) {
    std::vector<cmcCellObj*> out;
    while (!text.empty()) {
        cmcCellObj& cell = cells_.emplace_back();
        text = ParseCellDefinition(cell, text, counters, parent);
        out.push_back(&cell);
    }
    return out;
}

std::unique_ptr<cmcCellCapsule> CellBench::MakeCapsule(const cmcCellObj& cell, bool with_grid) {
    auto capsule = std::make_unique<cmcCellCapsule>();
    capsule->Cell = &cell;
    capsule->Owner = grid.get();
    if (with_grid) capsule->Grid = grid.get();
    return capsule;
}
