#pragma once
// The small builders the fiscal forms on the report layer share: a band appended to a form, a
// one-line label, the key's barcode, and the dates as the printouts show them.
#include <RelatorioControles.h>

#include <QDateTime>
#include <QString>

namespace controlesdfe {

// A band appended to the form; the reference holds until another band is appended.
plat::TBandaControles& NovaBanda(plat::TFormularioRelatorio& f, const QString& nome, plat::TTipoBandaControles tipo, double altura);

// A one-line label of `pontos` points and tag, as tall as its line.
plat::TControle& Rotulo(plat::TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double pontos,
                        int tag, bool negrito = false, plat::TAlinhamento a = plat::TAlinhamento::Esquerda);

// The same in a face, its size given as the character height in pixels the form was designed in.
plat::TControle& Texto(plat::TBandaControles& b, const QString& familia, const QString& nome, double x, double y, double w,
                       const QString& texto, double px, bool negrito = false, plat::TAlinhamento a = plat::TAlinhamento::Esquerda);

// The Code 128 C barcode of `digitos` in the room (x, y, w, h) a layout gives it, its quiet zones
// included: every module a whole number of the device's dots and at least a quarter of a
// millimetre, which carriers' and recipients' scanners read from a 300 dpi print. Hidden when the
// digits make no code.
plat::TControle CodigoDeBarras(const QString& nome, double x, double y, double w, double h, const QString& digitos);

// A label's font made a point smaller at a time, down to one, until its text is at most `largura`
// units wide; its height follows.
void EncolherAteCaber(plat::TControle& c, double largura);

// Cuts a memo's text that does not fit its height before a blank: the memo keeps the longest such
// start that fits and `resto` gets the rest. When not even the first word fits (or there is no
// blank), the memo is left empty and the whole text goes to `resto`, so nothing is lost. False, and
// nothing changed, when the text fits.
bool DividirMemo(plat::TControle& memo, QString& resto);

// dd/MM/yyyy and dd/MM/yyyy HH:mm:ss; empty for no date (or one before 1901).
QString Data(const QDateTime& d);
QString DataHora(const QDateTime& d);

}  // namespace controlesdfe
