// The driver's lookups in the printer's tables. Each first loads its table through the owning
// component when it is absent (the table's property does that), so a lookup made before anything
// was read still sees the printer's own table.
#include "VOZaECFClass.h"

#include "VOZaECFTabelas.h"

#include <TextoAnsi.h>

namespace {

bool iguaisSemCaixa(const QString& a, const QString& b)
{
    return MaiusculasECF(a) == MaiusculasECF(b);
}

QString semBrancosAoFim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString semAcentos(const QString& s)
{
    return plat::AnsiParaTexto(RemoverAcentosECF(plat::TextoParaAnsi(s)));
}

// The digit at `posicao` of a code as the number of a totalizer: 1 when it is no digit or missing,
// and at most 3, the totalizers a printer keeps of each kind.
int numeroTotalizador(const QString& codigo, qsizetype posicao)
{
    const QChar c = posicao < codigo.size() ? codigo.at(posicao) : QChar();
    const int n = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 1;
    return qBound(1, n, 3);
}

// A rate written with its type at the end ("18T", "5S"): the type taken off, blank when none.
QChar SeparaTipoAliquota(QString& aliquota)
{
    if (aliquota.endsWith(QLatin1Char('S')) || aliquota.endsWith(QLatin1Char('T'))) {
        const QChar tipo = aliquota.back();
        aliquota.chop(1);
        return tipo;
    }
    return QLatin1Char(' ');
}

template <class Lista, class Igual>
auto primeiro(Lista* lista, Igual igual) -> decltype(lista->GetObject(0))
{
    for (const auto& e : *lista)
        if (igual(*e))
            return e.get();
    return nullptr;
}

// The description searches: blanks at the end never count; without an exact search the entry's
// description need only begin with the one sought.
template <class Lista>
auto porDescricao(Lista* lista, const QString& Descricao, bool BuscaExata, bool IgnorarCase, bool IgnorarAcentos)
    -> decltype(lista->GetObject(0))
{
    const auto tratar = [&](QString s) {
        if (IgnorarAcentos)
            s = semAcentos(s);
        if (IgnorarCase)
            s = MaiusculasECF(s);
        return s;
    };
    const QString procurada = tratar(semBrancosAoFim(Descricao));
    return primeiro(lista, [&](const auto& e) {
        QString d = semBrancosAoFim(e.Descricao);
        if (!BuscaExata)
            d = d.left(procurada.size());
        return tratar(d) == procurada;
    });
}

}  // namespace

// --- tax rates -----------------------------------------------------------------------------------------

TVOZaECFAliquota* TVOZaECFClass::AchaICMSAliquota(const plat::Decimal& Aliquota, QChar Tipo)
{
    TVOZaECFAliquotas* lista = Aliquotas();
    const bool qualquerTipo = Tipo != QLatin1Char('S') && Tipo != QLatin1Char('T');
    // To the hundredth, halves away from zero: 17.996 is the printer's 18.00.
    const auto centesimos = [](const plat::Decimal& v) {
        return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
    };
    const plat::Decimal procurada = centesimos(Aliquota);
    return primeiro(lista, [&](const TVOZaECFAliquota& a) {
        return centesimos(a.Aliquota) == procurada && (qualquerTipo || a.Tipo() == Tipo);
    });
}

TVOZaECFAliquota* TVOZaECFClass::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QString codigo = AliquotaICMS;
    const QChar c = codigo.isEmpty() ? QChar() : codigo.at(0);
    const QChar segundo = codigo.size() > 1 ? codigo.at(1) : QChar();

    // A non-taxed totalizer is no rate: the code names it as the printer does, and nothing is found.
    const auto totalizador = [&](const QString& indice) -> TVOZaECFAliquota* {
        AliquotaICMS = indice;
        if (!AchaTotalizadorNaoTributadoIndice(indice))
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + indice);
        return nullptr;
    };

    TVOZaECFAliquota* achada = nullptr;
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        if (segundo != QLatin1Char('S'))
            return totalizador(c + QString::number(numeroTotalizador(codigo, 1)));
        return totalizador(codigo.left(2) + QString::number(numeroTotalizador(codigo, 2)));
    } else if (c == QLatin1Char('S')) {
        if (segundo == QLatin1Char('I') || segundo == QLatin1Char('N') || segundo == QLatin1Char('F'))
            return totalizador(segundo + QStringLiteral("S") + QString::number(numeroTotalizador(codigo, 2)));
        AliquotaICMS = codigo.mid(1);
        achada = AchaICMSIndice(AliquotaICMS);
    } else if (c == QLatin1Char('T')) {
        AliquotaICMS = codigo.mid(1);
        achada = AchaICMSIndice(AliquotaICMS);
    } else {
        QString numero = codigo;
        const QChar tipo = SeparaTipoAliquota(numero);
        numero = numero.trimmed();
        numero.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const plat::Decimal valor = plat::Decimal::deTexto(numero, &ok);
        if (!ok)
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + codigo);
        achada = AchaICMSAliquota(valor, tipo);
        if (!achada)
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota não encontrada: ") + codigo);
    }
    if (achada)
        AliquotaICMS = achada->Indice;
    return achada;
}

TVOZaECFAliquota* TVOZaECFClass::AchaICMSIndice(const QString& Indice)
{
    return primeiro(Aliquotas(), [&](const TVOZaECFAliquota& a) { return iguaisSemCaixa(a.Indice, Indice); });
}

// --- non-taxed totalizers ------------------------------------------------------------------------------

void TVOZaECFClass::LerTotaisTotalizadoresNaoTributados()
{
    TVOZaECFTotalizadoresNaoTributados* lista = TotalizadoresNaoTributados();
    const struct {
        const char* indice;
        plat::Decimal (TVOZaECFClass::*total)();
    } leituras[] = {
        {"F1", &TVOZaECFClass::GetTotalSubstituicaoTributaria},
        {"I1", &TVOZaECFClass::GetTotalIsencao},
        {"N1", &TVOZaECFClass::GetTotalNaoTributado},
        {"FS1", &TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN},
        {"IS1", &TVOZaECFClass::GetTotalIsencaoISSQN},
        {"NS1", &TVOZaECFClass::GetTotalNaoTributadoISSQN},
    };
    // Other totalizers a driver may have added keep their totals.
    for (const auto& t : *lista)
        for (const auto& l : leituras)
            if (t->Indice == QLatin1String(l.indice))
                t->Total = (this->*l.total)();
}

TVOZaECFTotalizadorNaoTributado* TVOZaECFClass::AchaTotalizadorNaoTributadoIndice(const QString& Indice)
{
    return primeiro(TotalizadoresNaoTributados(),
                    [&](const TVOZaECFTotalizadorNaoTributado& t) { return iguaisSemCaixa(t.Indice, Indice); });
}

plat::Decimal TVOZaECFClass::SomaTotalizadorNaoTributadoIndice(const QString& Indice)
{
    const QString prefixo = MaiusculasECF(Indice);
    plat::Decimal soma;
    for (const auto& t : *TotalizadoresNaoTributados()) {
        const QString indice = MaiusculasECF(t->Indice);
        if (!indice.startsWith(prefixo))
            continue;
        // Only a numbered totalizer of that kind: "F" is followed by 1, 2 …, not by the S of FS1.
        const QChar seguinte = indice.size() > prefixo.size() ? indice.at(prefixo.size()) : QChar();
        if (seguinte >= QLatin1Char('1') && seguinte <= QLatin1Char('9'))
            soma += t->Total;
    }
    return soma.arredondado(2);
}

// --- payment methods, reports, vouchers, units -----------------------------------------------------------

TVOZaECFFormaPagamento* TVOZaECFClass::AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                                        bool IgnorarAcentos)
{
    return porDescricao(FormasPagamento(), Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

TVOZaECFFormaPagamento* TVOZaECFClass::AchaFPGIndice(const QString& Indice)
{
    return primeiro(FormasPagamento(), [&](const TVOZaECFFormaPagamento& f) { return f.Indice == Indice; });
}

TVOZaECFRelatorioGerencial* TVOZaECFClass::AchaRGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase)
{
    return porDescricao(RelatoriosGerenciais(), Descricao, BuscaExata, IgnorarCase, false);
}

TVOZaECFRelatorioGerencial* TVOZaECFClass::AchaRGIndice(const QString& Indice)
{
    return primeiro(RelatoriosGerenciais(), [&](const TVOZaECFRelatorioGerencial& r) { return r.Indice == Indice; });
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFClass::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                              bool IgnorarCase)
{
    return porDescricao(ComprovantesNaoFiscais(), Descricao, BuscaExata, IgnorarCase, false);
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFClass::AchaCNFIndice(const QString& Indice)
{
    return primeiro(ComprovantesNaoFiscais(), [&](const TVOZaECFComprovanteNaoFiscal& c) { return c.Indice == Indice; });
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFClass::AchaCNFFormaPagamento(const QString& CodFPG)
{
    return primeiro(ComprovantesNaoFiscais(),
                    [&](const TVOZaECFComprovanteNaoFiscal& c) { return c.FormaPagamento == CodFPG; });
}

TVOZaECFUnidadeMedida* TVOZaECFClass::AchaUMDDescricao(const QString& Descricao)
{
    const QString procurada = MaiusculasECF(Descricao.trimmed());
    return primeiro(UnidadesMedida(),
                    [&](const TVOZaECFUnidadeMedida& u) { return MaiusculasECF(u.Descricao.trimmed()) == procurada; });
}

TVOZaECFUnidadeMedida* TVOZaECFClass::AchaUMDIndice(const QString& Indice)
{
    return primeiro(UnidadesMedida(), [&](const TVOZaECFUnidadeMedida& u) { return u.Indice == Indice; });
}
