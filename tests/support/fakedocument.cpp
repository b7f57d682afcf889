/*
 * Sizes the three images alike before registering the object as document host, and puts the
 * earlier host back when the object is destroyed.
 */
#include "tests/support/fakedocument.h"

#include "image/imageplaces.h"

FakeDocument::FakeDocument() {
    document.SetSize(places::kDocumentSize);
    second.SetSize(places::kDocumentSize);
    defaults.SetSize(places::kDocumentSize);
    previous_ = SetDocumentHost(this);
}

FakeDocument::~FakeDocument() {
    SetDocumentHost(previous_);
}

void FakeDocument::SetOption(int bit, bool on) {
    const uint32_t mask = 1u << bit;
    option_word = on ? (option_word | mask) : (option_word & ~mask);
}
