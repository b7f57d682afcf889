// Headers that most of the programs' source files include, directly or through the project's
// own headers: precompiled once per folder library when the build asks for it (PQ_PCH, CI's
// sanitizer and fuzz builds, to save compile time). Nothing may depend on this file: every
// source file still includes what it uses, and CI's normal pass compiles each without it.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
