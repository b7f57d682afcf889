/*
 * Reads port numbers out of combo box texts and fills such boxes from the ports ListSerialPorts
 * reports. DecimalAt is the one number reader: sorting, filtering by wanted numbers and finding
 * the item to select all go through it, so bare numbers and named entries are compared alike. The
 * fill functions read the box's text before they change its items.
 */
#include "common/comportlist.h"

#include <QComboBox>
#include <algorithm>
#include <set>

#include "platform/portlist.h"

namespace {

// Nine digits give at most 999999999, which fits an int, so the sum in DecimalAt cannot overflow.
constexpr int kMaxDigits = 9;

// The decimal number at `from` (blanks and one sign allowed before it); 0 without digits.
int DecimalAt(const QString& text, qsizetype from) {
    qsizetype i = from;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int value = 0;
    // Stops at the first character that is no digit, so "3: name (path)" gives 3. Digits after the
    // ninth are ignored.
    for (int digits = 0; i < text.size() && digits < kMaxDigits; ++i, ++digits) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

}  // namespace

int ParseComPortNumber(const QString& entry) {
    // The prefix is matched case-sensitively: "COM12" is read from index 3 and gives 12, "com12"
    // gives 0.
    return entry.startsWith(QLatin1String("COM")) ? DecimalAt(entry, 3) : DecimalAt(entry, 0);
}

bool CompareAsNumbers(const QString& a, const QString& b) {
    return DecimalAt(a, 0) < DecimalAt(b, 0);
}

bool CompareByPortNumber(const QString& a, const QString& b) {
    return ParseComPortNumber(a) < ParseComPortNumber(b);
}

void ListRegistryComPorts(QStringList& list) {
    for (const auto& port : ListSerialPorts()) list.append(QString::number(port.number));
    // Sorts the whole list, including texts the caller had in it before.
    std::stable_sort(list.begin(), list.end(), CompareAsNumbers);
}

void ListDosComPorts(QStringList& list) {
    ListRegistryComPorts(list);
}

void ListPortFriendlyNames(const QStringList& numbers, QStringList& list) {
    std::set<int> wanted;
    for (const auto& n : numbers) wanted.insert(DecimalAt(n, 0));
    for (const auto& port : ListSerialPorts()) {
        if (port.product_name.empty() || wanted.count(port.number) == 0) continue;
        list.append(QString::number(port.number) + QStringLiteral(": ") +
                    QString::fromUtf8(port.product_name) + QStringLiteral(" (") +
                    QString::fromUtf8(port.device_path) + QStringLiteral(")"));
    }
    std::stable_sort(list.begin(), list.end(), CompareByPortNumber);
}

void FillComPortList(QComboBox* box) {
    if (box == nullptr) return;
    // Saved first, because clear() also empties the text of an editable box.
    const QString text = box->currentText();
    QStringList numbers;
    ListRegistryComPorts(numbers);
    box->clear();
    box->addItems(numbers);
    box->setCurrentText(text);
}

void FillComPortListWithNames(QComboBox* box) {
    if (box == nullptr) return;
    // Only the number is kept, so the port is found again even if its name or device path has
    // changed.
    const int current = ParseComPortNumber(box->currentText());
    QStringList numbers;
    ListDosComPorts(numbers);
    QStringList entries;
    ListPortFriendlyNames(numbers, entries);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    if (items != entries) {
        box->clear();
        box->addItems(entries);
    }
    // Runs for an unchanged list too; if the port is gone, the selection stays as the box has it.
    SelectComPortItem(box, current);
}

void SelectComPortItem(QComboBox* box, int n) {
    if (box == nullptr) return;
    for (int i = 0; i < box->count(); ++i) {
        if (ParseComPortNumber(box->itemText(i)) == n) {
            box->setCurrentIndex(i);
            return;
        }
    }
}
