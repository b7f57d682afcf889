// The option lists of flexible cells. A pick-list key K names the text-table entry "K_Cells",
// whose cell definitions of one cell id (the list's kind) are the options: the definition's
// index is the value, its name (else its caption) the text. The cache reads a list once, on
// first use, and answers the text of a value and the next or previous selectable value. The
// numbered ID lists ("1".."500") have no text lines; their options are generated.
//
// The main controller owns the one cache and replaces it when the language changes, so the
// texts are read again in the new language (TheFCache / SetTheFCache).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmcHash.h"

class cmcFCache {
public:
    cmcFCache();
    ~cmcFCache();
    cmcFCache(const cmcFCache&) = delete;
    cmcFCache& operator=(const cmcFCache&) = delete;

    // The text of the option of that value, loading the list on first use; "error" when the
    // list holds no option of the value.
    std::string OptionText(std::string_view key, int kind, int value);
    // The same without loading: false when the list is not loaded yet.
    bool FindText(std::string_view key, int kind, int value, std::string& text) const;
    // The next (step +1) or previous (-1) value whose option is not hidden by the model
    // options, wrapping; a value the list does not hold starts before the first position.
    // Loads the list when needed. False (out = value) when there is nothing to step to: an
    // empty range, or every option hidden.
    bool StepValue(std::string_view key, int kind, int value, int step, int& out);

    // Number of options of a loaded list (-1 when not loaded); for tests and the choosers.
    int OptionCount(std::string_view key, int kind) const;

    // The index name of a list: the key, '#', the kind in decimal.
    static std::string ListName(std::string_view key, int kind);

    // Lines of a generated numbered ID list and its options.
    static constexpr int kNumberedOptions = 500;

private:
    struct Entry {
        int line = 0;
        int column = 0;
        int value = 0;
        int flag = 0;  // number of the first model flag of the definition
        std::string text;
    };
    struct OptionList {
        int lines = 0;
        int count = 0;
        bool numbered = false;
        std::vector<Entry> by_value;     // sorted by value (stable); a numbered list has one more
        std::vector<Entry> by_position;  // stepping order: by column, then by line (stable)
    };

    OptionList* Find(std::string_view key, int kind) const;
    OptionList* LoadList(std::string_view key, int kind);

    cmcHash2 index_;
    std::vector<std::unique_ptr<OptionList>> lists_;
};

// The program's cache; a defect when none is in place.
cmcFCache& TheFCache();
// Puts a cache in place (null: none); returns the previous one. The caller owns both.
cmcFCache* SetTheFCache(cmcFCache* cache);
