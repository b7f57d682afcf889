// Lists of the host's serial ports for the COM-port dialogs: bare port numbers, or entries
// "n: product name (device path)" for the ports whose product or driver name is known.
// The numbers are those of platform/portresolver.h; the source is sysfs (platform/portlist.h),
// so no port is opened to look for it.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The port number of an entry: after a leading "COM" the decimal number that follows, else
// the decimal number at the entry's start; 0 when there is none ("COMX" gives 0).
int ParseComPortNumber(const QString& entry);

// Orders for the lists: by integer value, and by ParseComPortNumber.
bool CompareAsNumbers(const QString& a, const QString& b);
bool CompareByPortNumber(const QString& a, const QString& b);

// Appends the numbers of the ports present, as decimal texts, and sorts the list by number.
// (Both names stand for the one source that Linux has.)
void ListRegistryComPorts(QStringList& list);
void ListDosComPorts(QStringList& list);

// Appends "n: name (path)" for each present port whose number is among `numbers` and whose
// name is known, then sorts by port number.
void ListPortFriendlyNames(const QStringList& numbers, QStringList& list);

// Refills the combo box with the bare numbers, keeping its text.
void FillComPortList(QComboBox* box);
// Refills the combo box with the named entries (items left alone when nothing changed, so an
// open drop-down does not flicker) and selects the entry of the port its text named.
void FillComPortListWithNames(QComboBox* box);
// Selects the first item of port n; nothing when there is none.
void SelectComPortItem(QComboBox* box, int n);
