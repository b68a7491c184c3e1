#pragma once
// The back office's screens on the registers of the core's fixture (core/FixtureBackofficeNucleo.h),
// with the shell's start.
#include "FixtureApp.h"
#include "core/FixtureBackofficeNucleo.h"

#include <Abortou.h>

#include <QTest>
#include <QWidget>

// Types the text into the widget key by key, as a keyboard would, letters with accents too.
inline void Digitar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

using TesteBackoffice = TesteBackofficeSobre<TesteApp>;
