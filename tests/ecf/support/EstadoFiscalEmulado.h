#pragma once
// The fiscal state an emulated printer keeps between commands and between runs: its state, counters,
// day totals per rate, gross sales, grand total and the days of the open movement and of the last Z
// reduction; its clock, when a test stops it at a chosen moment; and the printer's tables (rates,
// payment methods, managerial reports, non-fiscal totalizers). Kept in a file of "name=value" lines,
// so a test can preset it and an emulator started again carries on. A line whose name is none of
// these is kept in `outros` as it came and written back, so a protocol's emulator keeps what only it
// knows (a snapshot of the last Z, a rounding flag) in the same file.
#include <VOZaECFTipos.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

namespace ecfteste {

struct EstadoFiscalEmulado {
    TVOZaECFEstado estado = estLivre;
    int COO = 0, CCF = 0, GNF = 0, CRZ = 0, CRO = 1;
    // The day's sales by the printer's rate index ("01", "F1" …).
    QMap<QString, plat::Decimal> totais;
    plat::Decimal vendaBruta, grandeTotal;
    // The day's discounts, additions and cancellations.
    plat::Decimal descontos, acrescimos, cancelamentos;
    // The day whose sales are open (null: no movement yet) and the day of the last Z.
    QDate diaMovimento, diaUltimaZ;
    // The printer's clock standing still at this moment (null: the machine's clock runs).
    QDateTime relogio;

    // The tables, by the printer's position (1, 2 …): "Aliquota.01=18.00" ("=5.00 S" for a service
    // rate), "Pagamento.01=N;0.00;Dinheiro" (allows a linked receipt; total; description),
    // "Relatorio.02=0;Fechamento" (counter; description), "NaoFiscal.01=0;0.00;Taxa" (counter; total;
    // description). The description comes last, so it may hold any character but a line break.
    struct Aliquota {
        plat::Decimal valor;
        bool iss = false;
    };
    struct FormaPagamento {
        QString descricao;
        plat::Decimal total;
        bool vinculado = false;
    };
    struct Relatorio {
        QString descricao;
        int contador = 0;
    };
    struct NaoFiscal {
        QString descricao;
        plat::Decimal total;
        int contador = 0;
    };
    QMap<int, Aliquota> aliquotas;
    QMap<int, FormaPagamento> formasPagamento;
    QMap<int, Relatorio> relatorios;
    QMap<int, NaoFiscal> naoFiscais;

    QMap<QString, QString> outros;

    // The printer's clock now.
    QDateTime agora() const { return relogio.isValid() ? relogio : QDateTime::currentDateTime(); }
    // A movement opened before `hoje` and not closed: the printer asks for a Z reduction.
    bool zPendente(const QDate& hoje) const { return diaMovimento.isValid() && diaMovimento < hoje; }
    // The Z reduction of the open day: CRZ and COO up, the day's totals into the grand total.
    void reducaoZ(const QDate& hoje);

    // The state as the file's lines hold it, and back (a line that does not parse is ignored).
    QMap<QString, QString> campos() const;
    void deCampos(const QMap<QString, QString>& campos);
    // A missing file leaves the defaults.
    void carregar(const QString& arquivo);
    void gravar(const QString& arquivo) const;
};

}  // namespace ecfteste
