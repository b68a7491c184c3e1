#pragma once
// The fiscal state an emulated printer keeps between commands and between runs: its state, counters,
// day totals per rate, gross sales, grand total and the days of the open movement and of the last Z
// reduction. Kept in a file of "name=value" lines, so a test can preset it and an emulator started
// again carries on.
#include <VOZaECFTipos.h>

#include <Decimal.h>

#include <QDate>
#include <QMap>
#include <QString>

namespace ecfteste {

struct EstadoFiscalEmulado {
    TVOZaECFEstado estado = estLivre;
    int COO = 0, CCF = 0, GNF = 0, CRZ = 0, CRO = 1;
    // The day's sales by the printer's rate index ("01", "F1" …).
    QMap<QString, plat::Decimal> totais;
    plat::Decimal vendaBruta, grandeTotal;
    // The day whose sales are open (null: no movement yet) and the day of the last Z.
    QDate diaMovimento, diaUltimaZ;

    // A movement opened before `hoje` and not closed: the printer asks for a Z reduction.
    bool zPendente(const QDate& hoje) const { return diaMovimento.isValid() && diaMovimento < hoje; }
    // The Z reduction of the open day: CRZ and COO up, the day's totals into the grand total.
    void reducaoZ(const QDate& hoje);

    // A missing file leaves the defaults; a line that does not parse is ignored.
    void carregar(const QString& arquivo);
    void gravar(const QString& arquivo) const;
};

}  // namespace ecfteste
