// Precompiled for the units of libraries that draw (Qt GUI) but show no widgets.
#pragma once

#include "pch_base.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
