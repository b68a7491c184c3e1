#pragma once
// A scripted fiscal-printer host for the card-payment component: it answers every event of the host
// contract the way the fiscal-printer route does, holds one receipt (state letter, amount of the
// receipt, payments registered), records the calls in order, and can be told to fail a call (answer
// 0), to leave it unhandled (-1), to raise, or (OnInfoECF) to answer empty. Header only: the tests
// that use it link the card-payment library themselves. See ECFRoteirizado.md.
#include <VOZaTEFD.h>

#include <Decimal.h>

#include <QHash>
#include <QList>
#include <QStringList>

namespace tef_teste {

class ECFRoteirizado {
public:
    enum class Acao { Normal, Zero, NaoTratada, Excecao, Vazio };

    // "L" free, "V" sale, "P" payment, "R" linked receipt, "G" report, "N" non-fiscal receipt, "O" other.
    QChar estado = QLatin1Char('L');
    // The receipt's amount (with its discounts and surcharges) and the payments registered on it.
    plat::Decimal subTotal;
    plat::Decimal pagamentos;
    // The answer of ineTotalAPagar (the program's host answers "0").
    QString totalAPagar = QStringLiteral("0");
    // Every call in order: "opeAbreGerencial", "Subtotaliza -5,00", "Pagamento 01 50,00",
    // "AbreVinculado 123 01 100,00", "ImprimeVia trVinculado 1 line|line", and, when
    // gravarInfo is on, "Info ineSubTotal".
    QStringList chamadas;
    bool gravarInfo = false;
    // A printer that still says "V" after its subtotal (the subtotal answers 1 all the same):
    // with vendaAtePrimeiroPagamento its first payment takes it to "P" (a printer that keeps no
    // payment state of its own), without it the payments are refused (one that never leaves the sale).
    bool subtotalFicaEmVenda = false;
    bool vendaAtePrimeiroPagamento = false;
    // Linked receipts opened, payments registered, reports opened.
    int vinculados = 0, gerenciais = 0;

    // The next calls of that name (an operation's name "opeFechaCupom", or "Subtotaliza",
    // "Pagamento", "AbreVinculado", "ImprimeVia", "Info ineEstadoECF" …) take these actions in turn.
    void roteirizar(const QString& chamada, const QList<Acao>& acoes) { m_roteiro[chamada] += acoes; }
    void falhar(const QString& chamada, int vezes = 1) { roteirizar(chamada, QList<Acao>(vezes, Acao::Zero)); }

    // Assigns every fiscal-printer event of the component; with semSubtotaliza the component falls
    // back on opeSubTotalizaCupom.
    void ligar(TVOZaTEFD& t, bool semSubtotaliza = false)
    {
        t.OnComandaECF = [this](TVOZaTEFDOperacaoECF op, TVOZaTEFDResp*, int& r) { comandar(op, r); };
        if (semSubtotaliza)
            t.OnComandaECFSubtotaliza = nullptr;
        else
            t.OnComandaECFSubtotaliza = [this](const plat::Decimal& d, int& r) {
                if (!acao(QStringLiteral("Subtotaliza"), QStringLiteral("Subtotaliza ") + reais(d), r))
                    return;
                if (estado != QLatin1Char('V') && estado != QLatin1Char('N')) {
                    r = 0;
                    return;
                }
                subTotal += d;
                if (estado == QLatin1Char('V') && !subtotalFicaEmVenda)
                    estado = QLatin1Char('P');
                r = 1;
            };
        t.OnComandaECFPagamento = [this](const QString& indice, const plat::Decimal& v, int& r) {
            if (!acao(QStringLiteral("Pagamento"), QStringLiteral("Pagamento ") + indice + QLatin1Char(' ') + reais(v),
                      r))
                return;
            if (vendaAtePrimeiroPagamento && estado == QLatin1Char('V'))
                estado = QLatin1Char('P');
            if (estado != QLatin1Char('P') && estado != QLatin1Char('N')) {
                r = 0;
                return;
            }
            pagamentos += v;
            r = 1;
        };
        t.OnComandaECFAbreVinculado = [this](const QString& coo, const QString& indice, const plat::Decimal& v,
                                             int& r) {
            if (!acao(QStringLiteral("AbreVinculado"),
                      QStringLiteral("AbreVinculado ") + coo + QLatin1Char(' ') + indice + QLatin1Char(' ') + reais(v),
                      r))
                return;
            if (estado != QLatin1Char('L')) {
                r = 0;
                return;
            }
            estado = QLatin1Char('R');
            ++vinculados;
            r = 1;
        };
        t.OnComandaECFImprimeVia = [this](TVOZaTEFDTipoRelatorio tipo, int via, const QStringList& linhas, int& r) {
            if (!acao(QStringLiteral("ImprimeVia"),
                      QStringLiteral("ImprimeVia ") + NomeEnum(tipo) + QLatin1Char(' ') + QString::number(via) +
                          QLatin1Char(' ') + linhas.join(QLatin1Char('|')),
                      r))
                return;
            // Only into an open report or linked receipt.
            r = estado == QLatin1Char('G') || estado == QLatin1Char('R') || estado == QLatin1Char('C') ? 1 : 0;
        };
        t.OnInfoECF = [this](TVOZaTEFDInfoECF op, QString& r) {
            const QString nome = QStringLiteral("Info ") + NomeEnum(op);
            const Acao a = proxima(nome);
            if (gravarInfo)
                chamadas << nome;
            if (a == Acao::Excecao)
                throw EVOZaTEFDECF(QStringLiteral("Impressora desligada"));
            if (a == Acao::Vazio || a == Acao::NaoTratada || a == Acao::Zero) {
                r.clear();
                return;
            }
            if (op == TVOZaTEFDInfoECF::ineEstadoECF)
                r = QString(estado);
            else if (op == TVOZaTEFDInfoECF::ineSubTotal)
                r = reais(subTotal - pagamentos);
            else
                r = totalAPagar;
        };
    }

    static QString reais(const plat::Decimal& v) { return v.paraTextoBrasil(2, false); }

private:
    Acao proxima(const QString& chamada)
    {
        auto it = m_roteiro.find(chamada);
        if (it == m_roteiro.end() || it->isEmpty())
            return Acao::Normal;
        return it->takeFirst();
    }

    // Records the call and applies its scripted action; false when the action answered for it.
    bool acao(const QString& nome, const QString& registro, int& r)
    {
        chamadas << registro;
        switch (proxima(nome)) {
        case Acao::Normal: return true;
        case Acao::Zero: r = 0; return false;
        case Acao::NaoTratada: case Acao::Vazio: return false;
        case Acao::Excecao: throw EVOZaTEFDECF(QStringLiteral("Impressora desligada"));
        }
        return true;
    }

    void comandar(TVOZaTEFDOperacaoECF op, int& r)
    {
        using Op = TVOZaTEFDOperacaoECF;
        const QString nome = NomeEnum(op);
        if (!acao(nome, nome, r))
            return;
        r = 1;
        switch (op) {
        case Op::opeAbreGerencial:
            if (estado != QLatin1Char('L'))
                r = 0;
            else {
                estado = QLatin1Char('G');
                ++gerenciais;
            }
            break;
        case Op::opeFechaGerencial:
        case Op::opeFechaVinculado:
            if (QStringLiteral("GRC").contains(estado))
                estado = QLatin1Char('L');
            else
                r = 0;
            break;
        case Op::opePulaLinhas:
        case Op::opeImprimePagamentos:
            break;
        case Op::opeSubTotalizaCupom:
            if (estado == QLatin1Char('V')) {
                if (!subtotalFicaEmVenda)
                    estado = QLatin1Char('P');
            } else if (estado != QLatin1Char('N'))
                r = 0;
            break;
        case Op::opeFechaCupom:
            // Only once the receipt is paid.
            if (!QStringLiteral("PN").contains(estado) || pagamentos < subTotal)
                r = 0;
            else
                estado = QLatin1Char('L');
            break;
        case Op::opeCancelaCupom:
            if (QStringLiteral("VPN").contains(estado)) {
                estado = QLatin1Char('L');
                subTotal = plat::Decimal();
                pagamentos = plat::Decimal();
            } else {
                r = 0;
            }
            break;
        }
    }

    QHash<QString, QList<Acao>> m_roteiro;
};

}  // namespace tef_teste
