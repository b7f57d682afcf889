// The adjustment window's readings: each A/D input and D/A output the main controller holds
// (AdjustSheetState::AdjustHeldValues) as a decimal number, a hexadecimal number and, where
// its scale is known, a voltage or (for the temperature sensor) degrees Celsius. They only
// show.
#include <cmath>
#include <cstdio>
#include <string>

#include "cells/casekit.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/textutil.h"

namespace cells {

namespace {

// A constant table drives the display: each row ties a cell ID to one held value and one way of
// showing it. Registration walks the table and gives its cells one shared handler, which finds the
// row again by the frame's cell ID, fetches the held number from the adjustment sheet and writes
// the capsule text. Nothing is stored or sent from here, so a cell shows whatever value the sheet
// holds when it is called.
enum class Shown : uint8_t { Dec, Hex, Volts, Celsius, Dashes };

// Several rows may share a held value and differ only in form or scale, as the three VIN voltage
// rows do.
struct Reading {
    int cell_id = 0;
    // Used directly as an index into AdjustHeldValues with no range check, so it must be a valid
    // position there.
    int held = 0;  // AdjustHeldValue
    Shown shown = Shown::Dec;
    // Read for Volts rows only; a Volts row that leaves it at 0 would show zero volts for every
    // reading.
    double full_scale = 0;  // Volts: the voltage of 255
};

// Cell IDs must be unique, since the lookup stops at the first match.
constexpr Reading kReadings[] = {
    {CL_WinAD_VIN_Dec, kHeldVIN, Shown::Dec},
    {CL_WinAD_VIN_Hex, kHeldVIN, Shown::Hex},
    {CL_WinAD_VIN_Vt, kHeldVIN, Shown::Volts, 10},
    {CL_WinAD_VIN_Vt_MOB, kHeldVIN, Shown::Volts, 56.0 / 3},
    {CL_WinAD_VIN_Vt_HANDY, kHeldVIN, Shown::Volts, 10.5},
    {CL_WinAD_TEMPS_Dec, kHeldTEMPS, Shown::Dec},
    {CL_WinAD_TEMPS_Hex, kHeldTEMPS, Shown::Hex},
    {CL_WinAD_TEMPS_Vt, kHeldTEMPS, Shown::Celsius},
    {CL_WinAD_RSSIc_Dec, kHeldRSSIc, Shown::Dec},
    {CL_WinAD_RSSIc_Hex, kHeldRSSIc, Shown::Hex},
    {CL_WinAD_RSSIc_Vt, kHeldRSSIc, Shown::Volts, 3.3},
    {CL_WinAD_PDET_Dec, kHeldPDET, Shown::Dec},
    {CL_WinAD_PDET_Hex, kHeldPDET, Shown::Hex},
    {CL_WinAD_PDET_Vt, kHeldPDET, Shown::Volts, 2.8},
    {CL_WinAD_LVIN_Dec, kHeldLVIN, Shown::Dec},
    {CL_WinAD_LVIN_Hex, kHeldLVIN, Shown::Hex},
    {CL_WinAD_LVIN_Vt, kHeldLVIN, Shown::Volts, 5},
    {CL_WinAD_SD_Dec, kHeldSD, Shown::Dec},
    {CL_WinAD_SD_Hex, kHeldSD, Shown::Hex},
    {CL_WinAD_SD_Vt, kHeldSD, Shown::Volts, 3.3},
    {CL_WinDA_RFP_Dec, kHeldRFP, Shown::Dec},
    {CL_WinDA_RFP_Hex, kHeldRFP, Shown::Hex},
    {CL_WinDA_RFP_Vt, kHeldRFP, Shown::Volts, 3.3},
    {CL_WinDA_T1_Dec, kHeldT1, Shown::Dec},
    {CL_WinDA_T1_Hex, kHeldT1, Shown::Hex},
    {CL_WinDA_T1_Vt, kHeldT1, Shown::Volts, 5},
    {CL_WinDA_T2_Dec, kHeldT2, Shown::Dec},
    {CL_WinDA_T2_Hex, kHeldT2, Shown::Hex},
    {CL_WinDA_T2_Vt, kHeldT2, Shown::Volts, 5},
    {CL_WinDA_REF_Dec, kHeldREF, Shown::Dec},
    {CL_WinDA_REF_Hex, kHeldREF, Shown::Hex},
    {CL_WinDA_REF_Vt, kHeldREF, Shown::Volts, 3.3},
    {CL_WinDA_BAL_Dec, kHeldBAL, Shown::Dec},
    {CL_WinDA_BAL_Hex, kHeldBAL, Shown::Hex},
    {CL_WinDA_BAL_Vt, kHeldBAL, Shown::Dashes},
    {CL_WinDA_DEV_Dec, kHeldDEV, Shown::Dec},
    {CL_WinDA_DEV_Hex, kHeldDEV, Shown::Hex},
    {CL_WinDA_DEV_Vt, kHeldDEV, Shown::Dashes},
    {CL_WinDA_CTCS_Dec, kHeldCTCS, Shown::Dec},
    {CL_WinDA_CTCS_Hex, kHeldCTCS, Shown::Hex},
    {CL_WinDA_CTCS_Vt, kHeldCTCS, Shown::Dashes},
    {CL_WinDA_Sql_Dec, kHeldSql, Shown::Dec},
    {CL_WinDA_Sql_Hex, kHeldSql, Shown::Hex},
    {CL_WinDA_Sql_Vt, kHeldSql, Shown::Dashes},
    {CL_WinDA_TXLVA_Dec, kHeldTXLVA, Shown::Dec},
    {CL_WinDA_TXLVA_Hex, kHeldTXLVA, Shown::Hex},
    {CL_WinDA_TXLVA_Vt, kHeldTXLVA, Shown::Volts, 5},
    {CL_WinDA_RXLVA_Dec, kHeldRXLVA, Shown::Dec},
    {CL_WinDA_RXLVA_Hex, kHeldRXLVA, Shown::Hex},
    {CL_WinDA_RXLVA_Vt, kHeldRXLVA, Shown::Volts, 5},
};

// The thermistor (47 kOhm at 25 'C, B 4050 K) between 3.3 V and the input, 100 kOhm from the
// input to ground. The ends of the range (0, 255) read no temperature.
std::string Celsius(int b) {
    // At 0 the divider voltage is zero and the resistance formula would divide by it; at 255 the
    // resistance comes out near zero and the formula gives a meaningless temperature.
    if (b == 0 || b == 255) return {};
    const float v = static_cast<float>(b * 3.3 / 255);
    // The divider solved for the upper resistor, 100 kOhm x (3.3 - v) / v. A reading of 173 gives
    // v of about 2.239 and r of about 47.4 kOhm.
    const double r = 1000 * (330 - 100 * static_cast<double>(v)) / v;
    // The beta equation with the natural logarithm, worked in kelvin: 298.15 K is the 25 'C
    // reference. For 47.4 kOhm the result is about 24.8 'C.
    const double t = 4050 / (std::log(r / 47000) + 4050 / 298.15) - 273.15;
    return FormatFixed(t, 2, 3) + "'C";
}

void ReadingCase(CellFrame& f) {
    for (const Reading& r : kReadings) {
        if (r.cell_id != f.CellId) continue;
        const int b = TheCellHost().AdjustSheet().AdjustHeldValues[static_cast<size_t>(r.held)];
        // Room for any 32-bit int in decimal, at most 11 characters and the terminator.
        char text[16];
        switch (r.shown) {
            case Shown::Dec:
                std::snprintf(text, sizeof text, "%3d", b);
                f.Capsule.Text = text;
                break;
            case Shown::Hex:
                std::snprintf(text, sizeof text, "%2X", b);
                f.Capsule.Text = text;
                break;
            case Shown::Volts:
                // The scale is a double, so no integer division occurs: 128 at full scale 3.3 is
                // about 1.66 V.
                f.Capsule.Text = FormatFixed(b * r.full_scale / 255, 2, 3) + "V";
                break;
            case Shown::Celsius:
                f.Capsule.Text = Celsius(b);
                break;
            case Shown::Dashes:
                f.Capsule.Text = " ---- ";
                break;
        }
        return;
    }
}

}  // namespace

void RegisterAdjustReadingCases() {
    for (const Reading& r : kReadings) RegisterCellCase(r.cell_id, &ReadingCase);
}

}  // namespace cells
