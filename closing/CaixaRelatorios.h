#pragma once
// The figures and printouts of one cash register that the status screen shows and the cash closing
// uses without showing that screen: the payment-form totals of the closing voucher, the summary
// report exported as PDF for the closing e-mail, and the detailed closing printout.
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace caixa {

// One row of the register's payment-form totals: the entries of closed sales, sales cancelled in
// the register left out, summed per payment form, movement type and sale type.
struct TTotalFormaPagamento {
    QString forma;           // formapgto.for_002
    QString tipo_movimento;  // "E" / "S"
    QString tipo_venda;      // "Mesa", "Balcão", "Comanda", "Delivery", "PDV", "Outro"
    plat::Decimal valor;
};

class ICaixaRelatorios {
public:
    virtual ~ICaixaRelatorios() = default;
    virtual QList<TTotalFormaPagamento> TotaisFormaPagamento(int id_caixa, int id_empresa) = 0;
    // The summary report of the register, written to the file as PDF (no dialog, an existing file
    // replaced).
    virtual void ExportarResumoPdf(int id_caixa, int id_empresa, const QString& arquivo) = 0;
    // The detailed closing printout of the register, shown in the tagged-text preview for the
    // printer role "CAIXA" (data: the register's closing date and time).
    virtual void ImprimirDetalhado(const QDateTime& data, int id_caixa, int id_empresa) = 0;
};

// Makes the status screen's engine for an owner. The caller checks the logged-in user's right to the
// status screen first (creating the engine checks nothing).
std::unique_ptr<ICaixaRelatorios> CriarRelatoriosCaixa(QWidget* owner);

// Tests put a fake in the factory's place; an empty function brings the real one back. Returns the
// previous replacement.
using FabricaRelatoriosCaixa = std::function<std::unique_ptr<ICaixaRelatorios>(QWidget* owner)>;
FabricaRelatoriosCaixa DefinirFabricaRelatoriosCaixa(FabricaRelatoriosCaixa fabrica);

}  // namespace caixa
