// Puts the shipped text table and language manager (first language of the list) in place for
// the lifetime of the object, so tests look texts up exactly as the program does.
#pragma once

#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "tests/support/testutil.h"

class ScopedShippedTexts {
public:
    ScopedShippedTexts() : lang_(BinDir()) {
        table_.OpenFile(BinDir() + "/PQ6110KA.OVL");
        lang_.OpenLanguageList(BinDir() + "/PQ6110KL.OVL");
        previous_table_ = SetTheGTex(&table_);
        previous_lang_ = SetTheGLang(&lang_);
        lang_.SelectLanguage(0);
    }
    ~ScopedShippedTexts() {
        SetTheGLang(previous_lang_);
        SetTheGTex(previous_table_);
    }
    ScopedShippedTexts(const ScopedShippedTexts&) = delete;
    ScopedShippedTexts& operator=(const ScopedShippedTexts&) = delete;

    cmcGTex& Table() { return table_; }
    cmcGLang& Lang() { return lang_; }

private:
    cmcGTex table_;
    cmcGLang lang_;
    cmcGTex* previous_table_ = nullptr;
    cmcGLang* previous_lang_ = nullptr;
};
