// Small images for the list-operation and call-list tests: a fake document, an event hub whose
// listener carries out the list events as the main controller does, the shipped texts and
// scripted message boxes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/cmcEvMan.h"
#include "image/callrefs.h"
#include "image/clipch.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/listops.h"
#include "platform/messagebox.h"
#include "tests/support/fakedocument.h"
#include "tests/support/shippedtexts.h"

struct SeenEvent {
    int code;
    intptr_t a;
    intptr_t b;
    bool sent;
};

// A row-command host whose coverage answer the test sets; the question goes through the
// scripted message boxes as in the program.
class TestRowHost : public RowCommandHost {
public:
    TestRowHost() { previous_ = SetRowCommandHost(this); }
    ~TestRowHost() override { SetRowCommandHost(previous_); }
    bool CheckCallListCoverage(cmcEeprom&, int first, int last, bool deleting) override {
        coverage_calls.push_back({first, last, deleting ? 1 : 0});
        return coverage;
    }
    datClipCh* DocumentClipboard() override { return &clip; }
    bool coverage = true;
    datClipCh clip;
    std::vector<std::array<int, 3>> coverage_calls;

private:
    RowCommandHost* previous_ = nullptr;
};

class ListOpsTest : public ::testing::Test {
protected:
    ListOpsTest() {
        previous_hub_ = SetTheEvMan(&hub);
        hub.AddListener(&ListOpsTest::OnEvent, this);
    }
    ~ListOpsTest() override { SetTheEvMan(previous_hub_); }

    static void OnEvent(void* object, const cmcEvRec& e) {
        auto* self = static_cast<ListOpsTest*>(object);
        self->events.push_back({e.code, e.a, e.b, e.mode == cmcEvRec::Now});
        if (e.code == ev::AskCurrentBank) {
            self->hub.AnswerPair(self->current_bank, 0);
            return;
        }
        if (e.mode == cmcEvRec::Now) ApplyListEditEvent(e.code, e.a, e.b);
    }

    cmcEeprom& Img() { return doc.document; }
    int Word(int address) { return imgbits::GetBE16(Img(), address); }
    void SetWord(int address, int v) { imgbits::SetBE16(Img(), address, v); }

    datCh Rec(ChKind kind, int i) {
        datCh r(&Img());
        r.Decode(kind, i);
        return r;
    }
    template <class Change>
    void Edit(ChKind kind, int i, Change change) {
        datCh r(&Img());
        r.Decode(kind, i);
        change(r);
        r.StoreAndReload();
    }

    // n conventional channels in bank 0, channel i with the receive frequency 100 MHz + i kHz.
    void MakeChannels(int n) {
        SetBankChannelCount(0, n);
        for (int i = 0; i < n; ++i) Edit(kKindMch, i, [&](datCh& r) { r.RxFreq = Freq(i); });
    }
    static int Freq(int i) { return 100000000 + 1000 * i; }

    // A call list of n entries in slots 0..n-1; entry i named "E<i>", talk group with every
    // ID on unless changed.
    void MakeCallList(int n) {
        for (int i = 0; i < kCallListEntries; ++i) SetWord(places::kCallListSlots + 2 * i, i < n ? i : 500);
        SetListCount(n, kKindCallList);
        for (int i = 0; i < n; ++i) {
            Edit(kKindCallList, i, [&](datCh& r) {
                const std::string name = "E" + std::to_string(i);
                r.Name.fill(' ');
                std::memcpy(r.Name.data(), name.data(), name.size());
                r.ListNo = i + 1;
            });
        }
    }
    std::string EntryName(int i) {
        const datCh r = Rec(kKindCallList, i);
        std::string s(r.Name.begin(), r.Name.end());
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void SetName(int i, const std::string& name) {
        Edit(kKindCallList, i, [&](datCh& r) {
            r.Name.fill(' ');
            std::memcpy(r.Name.data(), name.data(), std::min<size_t>(name.size(), 8));
        });
    }

    RowCommandState Selection(int command, int first, int last) {
        RowCommandState st;
        st.command = command;
        st.selectionFlags = kSelRows;
        st.selFirst = first;
        st.selLast = last;
        return st;
    }
    void Run(RowCommandState& st, ChKind kind, int row, int low, int high, int bank = 0) {
        datCh record(&Img());
        record.Decode(kind, row);
        RunRowCommand(st, record, low, high, bank);
    }
    int CountSent(int code) {
        int n = 0;
        for (const SeenEvent& e : events) n += (e.code == code && e.sent);
        return n;
    }

    FakeDocument doc;
    cmcEvMan hub;
    ScopedShippedTexts texts;
    ScriptedMessageBoxes boxes;
    TestRowHost host;
    std::vector<SeenEvent> events;
    int current_bank = 0;  // the bank of the sheet on show

private:
    cmcEvMan* previous_hub_ = nullptr;
};
