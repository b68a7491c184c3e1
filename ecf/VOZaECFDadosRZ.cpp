/*
 * Collects the figures of one Z reduction and writes them out as text. Clear marks them all as
 * unread, the caller fills in what it obtained, CalculaValoresVirtuais works out missing totals
 * from those present, and MontaDadosReducaoZ leaves out the single readings still unset. The
 * derivation has to run before the text is built, because the text derives no totals itself. The
 * footer holder at the end shares nothing with this: it resets per-receipt data and strips the
 * label from the MD5.
 */
#include "VOZaECFDadosRZ.h"

#include <TextoAnsi.h>

namespace {

// Built on first use, so code that runs during static initialisation can already compare against
// it.
const plat::Decimal& naoLido()
{
    static const plat::Decimal v(-1);
    return v;
}

// Strictly above −1: a total of 0 counts as read and is printed as 0,00.
bool lido(const plat::Decimal& v)
{
    return v > naoLido();
}

// The "0.00" of the text: to the cent, halves to even, decimal comma, no grouping.
QString valor(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

// Pads with zeros but never cuts: 42 in six columns gives 000042, while 1234567 stays whole.
QString digitos(long long n, int largura)
{
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

// An index in two columns: padded with blanks, a longer one cut.
QString indice2(const QString& indice)
{
    return indice.leftJustified(2, QLatin1Char(' '), true);
}

}  // namespace

void TVOZaECFDadosRZ::Clear()
{
    // Both hold plain pointers to rates that TodasAliquotas owns, so they have to be emptied
    // together with it or they would dangle.
    ICMS.clear();
    ISSQN.clear();
    TodasAliquotas.Clear();
    TotalizadoresNaoFiscais.Clear();
    RelatorioGerencial.Clear();
    MeiosDePagamento.Clear();
    // The mark is −1 and not 0 because 0 is a real counter value that must reach the text.
    for (int* c : {&COO, &CRZ, &CRO, &GNF, &CCF, &CFD, &CDC, &GRG, &GNFC, &CFC, &NCN, &CCDC})
        *c = -1;
    // These members have no initialiser in the class. A total added there belongs in this list
    // too, or its default of zero would pass for a reading.
    for (plat::Decimal* v :
         {&ValorVendaBruta, &VendaLiquida, &ValorGrandeTotal, &DescontoICMS, &CancelamentoICMS, &AcrescimoICMS,
          &DescontoISSQN, &CancelamentoISSQN, &AcrescimoISSQN, &TotalOperacaoNaoFiscal, &DescontoOPNF,
          &CancelamentoOPNF, &AcrescimoOPNF, &TotalTroco, &TotalICMS, &TotalISSQN, &SubstituicaoTributariaICMS,
          &NaoTributadoICMS, &IsentoICMS, &SubstituicaoTributariaISSQN, &NaoTributadoISSQN, &IsentoISSQN})
        *v = plat::Decimal(-1);
    DataDaImpressora = QDateTime();
    m_dataDoMovimento = QDateTime();
    DataHoraEmissao = QDateTime();
    for (QByteArray* t : {&NumeroDeSerie, &NumeroDeSerieMFD, &NumeroDoECF, &NumeroDaLoja, &NumeroCOOInicial})
        t->clear();
}

// Type S files the rate under ISSQN, any other type under ICMS. The argument must not be null, as
// its type is read unconditionally.
void TVOZaECFDadosRZ::AdicionaAliquota(std::unique_ptr<TVOZaECFAliquota> AliqZ)
{
    // Taken before the move, which leaves AliqZ empty. The list becomes the owner first, so ICMS
    // and ISSQN never point to a rate without one.
    TVOZaECFAliquota* a = AliqZ.get();
    TodasAliquotas.Add(std::move(AliqZ));
    (a->Tipo() == QLatin1Char('S') ? ISSQN : ICMS).push_back(a);
}

// Each step fills its target only while that is unread, so a total that was read is kept. The
// order matters: the net sales at the end use TotalISSQN and the gross worked out before them.
void TVOZaECFDadosRZ::CalculaValoresVirtuais()
{
    // Without vouchers the total stays unread instead of becoming 0, and the text omits its line.
    if (!lido(TotalOperacaoNaoFiscal) && TotalizadoresNaoFiscais.Count() > 0) {
        plat::Decimal soma;
        for (const auto& c : TotalizadoresNaoFiscais)
            soma += c->Total;
        TotalOperacaoNaoFiscal = soma;
    }
    // Rates totalling 100 and 50 give 150; an empty list leaves the target unread.
    const auto somaAliquotas = [](const std::vector<TVOZaECFAliquota*>& lista, plat::Decimal& alvo) {
        if (lido(alvo) || lista.empty())
            return;
        plat::Decimal soma;
        for (const TVOZaECFAliquota* a : lista)
            soma += a->Total;
        alvo = soma;
    };
    somaAliquotas(ICMS, TotalICMS);
    somaAliquotas(ISSQN, TotalISSQN);

    if (!lido(ValorVendaBruta)) {
        plat::Decimal soma;
        // Unread parts are skipped, since each −1 would take 1,00 off the sum.
        for (const plat::Decimal* v :
             {&IsentoICMS, &NaoTributadoICMS, &SubstituicaoTributariaICMS, &DescontoICMS, &CancelamentoICMS, &IsentoISSQN,
              &NaoTributadoISSQN, &SubstituicaoTributariaISSQN, &DescontoISSQN, &CancelamentoISSQN})
            if (lido(*v))
                soma += *v;
        // The taxed sales of both kinds come straight from the list; adding TotalICMS or
        // TotalISSQN as well would count them twice.
        for (const auto& a : TodasAliquotas)
            soma += a->Total;
        // A sum of zero cannot tell a day without sales from one where nothing was read, so the
        // gross stays unread.
        if (soma > plat::Decimal(0))
            ValorVendaBruta = soma;
    }
    // The net sales of ICMS: the gross without what was cancelled or discounted and without the
    // services.
    if (!lido(VendaLiquida) && lido(ValorVendaBruta)) {
        // With a gross of 1000, ICMS cancellations of 50, discounts of 20, TotalISSQN of 200 and
        // the rest unread, the net is 730. Exempt and untaxed ICMS sales are not subtracted.
        plat::Decimal liquida = ValorVendaBruta;
        for (const plat::Decimal* v : {&CancelamentoICMS, &DescontoICMS, &TotalISSQN, &CancelamentoISSQN, &DescontoISSQN,
                                       &SubstituicaoTributariaISSQN, &NaoTributadoISSQN, &IsentoISSQN})
            if (lido(*v))
                liquida -= *v;
        VendaLiquida = liquida;
    }
}

// The headings [ECF], [Totalizadores] and [OutrasICMS] are written even with nothing below them,
// those of the lists only when there are entries. Callers compare the text, so moving or renaming
// a line makes equal reductions look different.
QString TVOZaECFDadosRZ::MontaDadosReducaoZ() const
{
    QString r;
    const auto linha = [&](const QString& l) { r += l + QLatin1String("\r\n"); };
    // The formats use numeric fields only, so no month or day name of a locale can enter.
    const auto data = [&](const char* nome, const QDateTime& d, const char* formato) {
        if (d.isValid())
            linha(QLatin1String(nome) + QLatin1String(" = ") + d.toString(QLatin1String(formato)));
    };
    const auto texto = [&](const char* nome, const QByteArray& t) {
        if (!t.isEmpty())
            linha(QLatin1String(nome) + QLatin1String(" = ") + plat::AnsiParaTexto(t));
    };
    // A counter of 0 is printed, as 000000; only a negative one is left out.
    const auto contador = [&](const char* nome, int n) {
        if (n >= 0)
            linha(QLatin1String(nome) + QLatin1String(" = ") + digitos(n, 6));
    };
    const auto total = [&](const char* nome, const plat::Decimal& v) {
        if (lido(v))
            linha(QLatin1String(nome) + QLatin1String(" = ") + valor(v));
    };

    linha(QStringLiteral("[ECF]"));
    data("DataECF", DataDaImpressora, "dd/MM/yy");
    data("DataMovimento", DataDoMovimento(), "dd/MM/yy");
    data("DataHoraEmissao", DataHoraEmissao, "dd/MM/yy hh:mm:ss");
    texto("NumSerie", NumeroDeSerie);
    texto("NumSerieMFD", NumeroDeSerieMFD);
    texto("NumECF", NumeroDoECF);
    texto("NumLoja", NumeroDaLoja);
    texto("NumCOOInicial", NumeroCOOInicial);
    contador("NumCOO", COO);
    contador("NumCRZ", CRZ);
    contador("NumCRO", CRO);
    contador("NumGNF", GNF);
    contador("NumCCF", CCF);
    contador("NumCFD", CFD);
    contador("NumCDC", CDC);
    contador("NumGRG", GRG);
    // The same counter under both names, as the readers of the text know it.
    contador("NumNFC", GNFC);
    contador("NumGNFC", GNFC);
    contador("NumCFC", CFC);
    contador("NumNCN", NCN);
    contador("NumCCDC", CCDC);

    linha(QString());
    linha(QStringLiteral("[Totalizadores]"));
    total("VendaBruta", ValorVendaBruta);
    total("VendaLiquida", VendaLiquida);
    total("GrandeTotal", ValorGrandeTotal);
    total("TotalDescontos", DescontoICMS);
    total("TotalCancelamentos", CancelamentoICMS);
    total("TotalAcrescimos", AcrescimoICMS);
    total("TotalDescontosISSQN", DescontoISSQN);
    total("TotalCancelamentosISSQN", CancelamentoISSQN);
    total("TotalAcrescimosISSQN", AcrescimoISSQN);
    total("TotalNaoFiscal", TotalOperacaoNaoFiscal);
    total("TotalDescontosOPNF", DescontoOPNF);
    total("TotalCancelamentosOPNF", CancelamentoOPNF);
    total("TotalAcrescimosOPNF", AcrescimoOPNF);
    total("TotalTroco", TotalTroco);

    if (TodasAliquotas.Count() > 0) {
        linha(QString());
        linha(QStringLiteral("[Aliquotas]"));
        // Lines are numbered by their place in the list: a third rate of type S at 5 % with a
        // total of 1234.5 gives "03S0500 = 1234,50".
        int posicao = 0;
        for (const auto& a : TodasAliquotas) {
            // The rate in hundredths in four columns: 18 % is 1800.
            const long long centesimos = (a->Aliquota * plat::Decimal(100)).arredondado(0).parteInteira();
            linha(digitos(++posicao, 2) + a->Tipo() + digitos(centesimos, 4).left(4) + QLatin1String(" = ") +
                  valor(a->Total));
        }
    }

    linha(QString());
    linha(QStringLiteral("[OutrasICMS]"));
    total("TotalICMS", TotalICMS);
    total("TotalISSQN", TotalISSQN);
    total("TotalSubstituicaoTributaria", SubstituicaoTributariaICMS);
    total("TotalNaoTributado", NaoTributadoICMS);
    total("TotalIsencao", IsentoICMS);
    total("TotalSubstituicaoTributariaISSQN", SubstituicaoTributariaISSQN);
    total("TotalNaoTributadoISSQN", NaoTributadoISSQN);
    total("TotalIsencaoISSQN", IsentoISSQN);

    if (TotalizadoresNaoFiscais.Count() > 0) {
        linha(QString());
        linha(QStringLiteral("[NaoFiscais]"));
        // Index "1", description "ABC" and total 10 give "1 _ABC = 10,00"; a counter of 7 follows
        // further down as "CON_ABC = 0007".
        for (const auto& c : TotalizadoresNaoFiscais)
            linha(indice2(c->Indice) + QLatin1Char('_') + c->Descricao + QLatin1String(" = ") + valor(c->Total));
    }
    // The counters and the empty line close the section's place also when it has no vouchers.
    for (const auto& c : TotalizadoresNaoFiscais)
        linha(QLatin1String("CON_") + c->Descricao + QLatin1String(" = ") + digitos(c->Contador, 4));
    linha(QString());

    if (RelatorioGerencial.Count() > 0) {
        linha(QString());
        linha(QStringLiteral("[RelatoriosGerenciais]"));
        for (const auto& g : RelatorioGerencial)
            linha(indice2(g->Indice) + QLatin1Char('_') + g->Descricao + QLatin1String(" = ") + digitos(g->Contador, 4));
    }

    if (MeiosDePagamento.Count() > 0) {
        linha(QString());
        linha(QStringLiteral("[MeiosDePagamento]"));
        for (const auto& f : MeiosDePagamento)
            linha(indice2(f->Indice) + QLatin1Char('_') + f->Descricao + QLatin1String(" = ") + valor(f->Total));
    }
    return r;
}

void TVOZaECFDadosRZ::SetDataDoMovimento(const QDateTime& AValue)
{
    // startOfDay gives the first moment that exists on that day, even where a clock change skips
    // midnight. An invalid value becomes the null date, which the text omits.
    m_dataDoMovimento = AValue.isValid() ? AValue.date().startOfDay() : QDateTime();
}

void TVOZaECFRodape::Clear()
{
    Dav.clear();
    DavFarm.clear();
    DavOs.clear();
    PreVenda.clear();
    NF.clear();
    // Reset field by field: assigning a fresh structure would also wipe what has to outlast a
    // receipt, such as Imposto.Texto.
    Restaurante.Imprimir = false;
    Restaurante.ECF = Restaurante.CER = Restaurante.COO = 0;
    NotaLegalDF.ValorICMS = NotaLegalDF.ValorISS = plat::Decimal();
    Imposto.ValorAproximado = Imposto.ValorAproximadoFederal = Imposto.ValorAproximadoEstadual =
        Imposto.ValorAproximadoMunicipal = plat::Decimal();
    Imposto.Fonte.clear();
    Imposto.Chave.clear();
    Imposto.ModoCompacto = false;
}

void TVOZaECFRodape::SetMD5(const QString& AValue)
{
    if (AValue == m_md5)
        return;
    // The longer labels are tried first: with "MD5" in front, "MD5:ab12" would keep its colon. As
    // listed, "MD5:" matches, four characters go and "ab12" is stored. Without a label rotulo
    // stays 0 and the text is kept whole.
    qsizetype rotulo = 0;
    for (const char* r : {"MD-5:", "MD5:", "MD5"})
        if (AValue.startsWith(QLatin1String(r), Qt::CaseInsensitive)) {
            rotulo = qsizetype(qstrlen(r));
            break;
        }
    m_md5 = AValue.mid(rotulo);
}
