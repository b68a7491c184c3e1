// The emulator's rate, payment-form and non-fiscal-receipt tables. The emulator keeps them in its own
// lists, saved in the state file, and the component sees them through the base's lists, rebuilt
// from these whenever the base asks. Programming an entry that exists changes nothing; a payment
// form or receipt type looked up by description and not found is programmed on the spot, so cash
// withdrawals, supplies and the component's payment lookups always find what they ask for. Entries
// are never removed or renumbered.
#include "VOZaECFNaoFiscal.h"

#include <VOZaECFArquivoIni.h>
#include <VOZaECFTabelas.h>

using namespace naofiscal;

// Named, not anonymous: the drivers of the family are compiled together.
namespace NaoFiscalTabelas {

QString Codigo(qint64 Posicao)
{
    return ZeroEsquerda(Posicao + 1, 2);
}

QString Comparavel(const QString& Descricao)
{
    return Descricao.trimmed().toUpper();
}

// Position of the first entry whose description, trimmed and without regard to case, is Descricao.
template <class Lista>
int PosicaoDescricao(const Lista& Entradas, const QString& Descricao)
{
    const QString procurada = Comparavel(Descricao);
    for (size_t i = 0; i < Entradas.size(); ++i)
        if (Comparavel(Entradas[i].fsDescricao) == procurada)
            return int(i);
    return -1;
}

template <class Lista>
int PosicaoIndice(const Lista& Entradas, const QString& Indice)
{
    for (size_t i = 0; i < Entradas.size(); ++i)
        if (Entradas[i].fsIndice == Indice)
            return int(i);
    return -1;
}

}  // namespace NaoFiscalTabelas

using namespace NaoFiscalTabelas;

// --- rates -------------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    for (size_t i = 0; i < fsAliquotas.size(); ++i) {
        const TVOZaECFNaoFiscalAliquota& a = fsAliquotas[i];
        TVOZaECFAliquota* r = fpAliquotas->New();
        r->Indice = Codigo(qint64(i));
        r->Aliquota = a.fsAliquota;
        r->Total = a.fsTotalDia;
        if (a.fsISS)
            r->SetTipo(QLatin1Char('S'));
    }
}

void TVOZaECFNaoFiscal::LerTotaisAliquota() { CarregaAliquotas(); }

TVOZaECFAliquota* TVOZaECFNaoFiscal::AchaICMSAliquota(QString& AliquotaICMS)
{
    // the three non-taxed totalizers are the table's first positions, which the sale takes as codes
    const QChar primeira = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0);
    if (primeira == QLatin1Char('F')) {
        AliquotaICMS = QStringLiteral("01");
        return nullptr;
    }
    if (primeira == QLatin1Char('I')) {
        AliquotaICMS = QStringLiteral("03");
        return nullptr;
    }
    if (primeira == QLatin1Char('N')) {
        AliquotaICMS = QStringLiteral("02");
        return nullptr;
    }
    if (primeira == QLatin1Char('T'))
        AliquotaICMS = QLatin1Char('T') + AlinhaDireita(AliquotaICMS.mid(1, 2), 2, QLatin1Char('0'));
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFNaoFiscal::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString&)
{
    // upper-cased before the search, so "s" after an ICMS rate of the same value adds the ISS rate
    const bool iss = Tipo.toUpper() == QLatin1Char('S');
    for (const TVOZaECFNaoFiscalAliquota& a : fsAliquotas)
        if (a.fsAliquota == Aliquota && a.fsISS == iss)
            return;

    GuardaVariaveis();
    try {
        TVOZaECFNaoFiscalAliquota nova;
        nova.fsAliquota = Aliquota;
        nova.fsDescricao = TVOZaECFArquivoIni::TextoDecimal(Aliquota);
        nova.fsISS = iss;
        fsAliquotas.push_back(nova);
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
    if (fpAliquotas) {
        TVOZaECFAliquota* r = fpAliquotas->New();
        r->Indice = Codigo(fpAliquotas->Count() - 1);
        r->Aliquota = Aliquota;
        if (iss)
            r->SetTipo(QLatin1Char('S'));
    }
}

// --- payment forms -----------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    for (const TVOZaECFNaoFiscalFormaPagamento& f : fsFormasPagamento) {
        TVOZaECFFormaPagamento* r = fpFormasPagamentos->New();
        r->Indice = f.fsIndice;
        r->Descricao = f.fsDescricao;
        r->Total = f.fsTotalDia;
        r->PermiteVinculado = true;
    }
}

void TVOZaECFNaoFiscal::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

TVOZaECFFormaPagamento* TVOZaECFNaoFiscal::AchaFPGDescricao(const QString& Descricao, bool BuscaExata,
                                                            bool IgnorarCase, bool IgnorarAcentos)
{
    if (TVOZaECFFormaPagamento* f = TVOZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos))
        return f;
    QString programada = Descricao;
    ProgramaFormaPagamento(programada, true, QString());
    return TVOZaECFClass::AchaFPGDescricao(programada, BuscaExata, IgnorarCase, IgnorarAcentos);
}

void TVOZaECFNaoFiscal::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString&)
{
    if (PosicaoDescricao(fsFormasPagamento, Descricao) >= 0)
        return;
    Descricao = AlinhaEsquerda(Descricao, 20);
    const QString indice = Codigo(qint64(fsFormasPagamento.size()));

    GuardaVariaveis();
    try {
        fsFormasPagamento.push_back({Descricao, plat::Decimal(), indice});
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
    if (fpFormasPagamentos) {
        TVOZaECFFormaPagamento* r = fpFormasPagamentos->New();
        r->Indice = indice;
        r->Descricao = Descricao;
        r->PermiteVinculado = PermiteVinculado;
    }
}

// --- non-fiscal receipt types ------------------------------------------------------------------------

void TVOZaECFNaoFiscal::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    for (const TVOZaECFNaoFiscalComprovanteNaoFiscal& c : fsComprovantesNaoFiscais) {
        TVOZaECFComprovanteNaoFiscal* r = fpComprovantesNaoFiscais->New();
        r->Indice = c.fsIndice;
        r->Descricao = c.fsDescricao;
        r->Total = c.fsTotalDia;
        r->PermiteVinculado = true;
    }
}

void TVOZaECFNaoFiscal::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

TVOZaECFComprovanteNaoFiscal* TVOZaECFNaoFiscal::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                                  bool IgnorarCase)
{
    if (TVOZaECFComprovanteNaoFiscal* c = TVOZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase))
        return c;
    QString programada = Descricao;
    ProgramaComprovanteNaoFiscal(programada, QStringLiteral("V"), QString());
    return TVOZaECFClass::AchaCNFDescricao(programada, BuscaExata, IgnorarCase);
}

void TVOZaECFNaoFiscal::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString&)
{
    if (PosicaoDescricao(fsComprovantesNaoFiscais, Descricao) >= 0)
        return;
    Descricao = AlinhaEsquerda(Descricao, 20);
    QString tipo = Tipo.toUpper();
    if (tipo.isEmpty())
        tipo = QStringLiteral("V");
    const QString indice = Codigo(qint64(fsComprovantesNaoFiscais.size()));

    GuardaVariaveis();
    try {
        fsComprovantesNaoFiscais.push_back({Descricao, plat::Decimal(), indice});
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
    if (fpComprovantesNaoFiscais) {
        TVOZaECFComprovanteNaoFiscal* r = fpComprovantesNaoFiscais->New();
        r->Indice = indice;
        r->Descricao = Descricao;
        r->PermiteVinculado = tipo == QLatin1String("V");
    }
}

int TVOZaECFNaoFiscal::PosicaoFormaPagamento(const QString& Indice) const
{
    return PosicaoIndice(fsFormasPagamento, Indice);
}

int TVOZaECFNaoFiscal::PosicaoComprovanteNaoFiscal(const QString& Indice) const
{
    return PosicaoIndice(fsComprovantesNaoFiscais, Indice);
}
