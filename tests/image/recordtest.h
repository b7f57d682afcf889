// Shared fixture of the record tests: a fake document and an event hub whose one listener
// answers the bank of the sheet on show.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/cmcEvMan.h"
#include "image/datCh.h"
#include "platform/messagebox.h"
#include "tests/support/fakedocument.h"

class ShownBankSheet {
public:
    ShownBankSheet() : previous_(SetTheEvMan(&hub_)) { hub_.AddListener(&ShownBankSheet::OnEvent, this); }
    ~ShownBankSheet() {
        hub_.RemoveListener(&ShownBankSheet::OnEvent, this);
        SetTheEvMan(previous_);
    }
    ShownBankSheet(const ShownBankSheet&) = delete;
    ShownBankSheet& operator=(const ShownBankSheet&) = delete;

    int bank = 0;

private:
    static void OnEvent(void* self, const cmcEvRec& e) {
        if (e.code == ev::AskCurrentBank) TheEvMan().AnswerValue(static_cast<ShownBankSheet*>(self)->bank);
    }
    cmcEvMan hub_;
    cmcEvMan* previous_;
};

inline bool SameImage(const cmcEeprom& a, const cmcEeprom& b) {
    return a.Size() == b.Size() && std::memcmp(a.Bytes(), b.Bytes(), static_cast<size_t>(a.Size())) == 0;
}

class RecordTest : public ::testing::Test {
protected:
    RecordTest() : rec(&doc.document) {}

    void Bytes(int address, std::initializer_list<int> bytes) {
        for (int b : bytes) doc.document.SetByte(address++, static_cast<uint8_t>(b));
    }
    int Byte(int address) const { return doc.document.GetByte(address); }
    int Word(int address) const { return (Byte(address) << 8) | Byte(address + 1); }
    static RecordText Text(const char* s) {
        RecordText t{};
        for (size_t k = 0; k < t.size() && s[k] != '\0'; ++k) t[k] = static_cast<uint8_t>(s[k]);
        return t;
    }

    ScriptedMessageBoxes boxes;
    FakeDocument doc;
    ShownBankSheet sheet;
    datCh rec;

    // A layout case: a cleared record of the kind gets some fields, is stored into a blank
    // document, and the named image bytes must then hold the given values; decoding again must
    // give the same fields back.
    struct LayoutCase {
        const char* name;
        ChKind kind;
        int index;
        std::function<void(datCh&)> set;
        std::vector<std::pair<int, int>> bytes;  // address, expected value
    };

    void RunLayoutCases(const std::vector<LayoutCase>& cases) {
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(c.name);
            doc.document.Fill(0);
            datCh r(&doc.document);
            r.Decode(c.kind, c.index);
            c.set(r);
            ASSERT_TRUE(r.Encode(c.kind, c.index));
            for (const auto& [address, value] : c.bytes) EXPECT_EQ(Byte(address), value) << "byte " << address;
            datCh back(&doc.document);
            back.Decode(c.kind, c.index);
            EXPECT_TRUE(static_cast<const datChFields&>(back) == static_cast<const datChFields&>(r));
        }
    }
};
