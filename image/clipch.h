// The channel clipboard: decoded copies of a run of consecutive records of one kind, so that
// rows of a sheet can be copied and pasted and the row operations can move blocks of records.
// cmcClipCh is the plain clipboard; datClipCh keeps attribute bits of the records it
// overwrites. A paste does not consume the run: it can be pasted many times.
#pragma once

#include <cstddef>
#include <vector>

#include "image/datCh.h"

class cmcEeprom;

class cmcClipCh {
public:
    cmcClipCh() = default;
    virtual ~cmcClipCh() = default;
    cmcClipCh(const cmcClipCh&) = delete;
    cmcClipCh& operator=(const cmcClipCh&) = delete;

    // Drops the copied records; kind, first index and count become 0.
    virtual void Clear();
    // Replaces the clipboard by the n records of the kind from index first on. Copying no
    // record (or kind 0) leaves an empty clipboard.
    virtual void Copy(cmcEeprom* image, ChKind kind, int first, int n);
    // Binds the record to the image and decodes it.
    virtual void ReadOne(cmcEeprom* image, ChKind kind, int index, datCh& record);
    // A run was copied and it is of this kind.
    virtual bool AcceptsKind(ChKind kind) const;
    // Writes the first min(count, n) copied records from index first on; nothing when the
    // clipboard holds no run of this kind.
    virtual void Paste(cmcEeprom* image, ChKind kind, int first, int n);
    // Binds the record to the image and encodes it at the kind and index.
    virtual void WriteOne(cmcEeprom* image, ChKind kind, int index, datCh& record);

    ChKind Kind() const { return kind_; }
    int First() const { return first_; }
    int Count() const { return static_cast<int>(records_.size()); }
    const datCh& Record(int k) const { return records_.at(static_cast<size_t>(k)); }

private:
    std::vector<datCh> records_;
    ChKind kind_ = 0;
    int first_ = 0;
};

class datClipCh : public cmcClipCh {
public:
    datClipCh() = default;
    ~datClipCh() override = default;

    // Before writing, the target record is decoded: a normal paste keeps its Ref3Off and
    // RptBankCh bits, a paste that keeps flags its whole attribute word. The copy in the
    // clipboard is left as it was, so every paste of the run gives the same result.
    void WriteOne(cmcEeprom* image, ChKind kind, int index, datCh& record) override;
    // A paste that keeps the targets' attribute words.
    void PasteKeepFlags(cmcEeprom* image, ChKind kind, int first, int n);

private:
    bool keep_flags_ = false;
    datCh work_;  // the target record, decoded before each write
};
