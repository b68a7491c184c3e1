// The operations the base does for every printer, on the driver's own operations and on the
// component's (which log, fire their events and keep the journal copy before they reach the
// driver): the state recovery, the check before a receipt, the non-fiscal receipt in one call, the
// cash movements by description, line feeds and the cut, reports in copies, the tag helpers, the
// code pages, a few readings parsed from printed readings, the day-by-day PAF files and the Z data
// read through the component.
#include "VOZaECFClass.h"

#include "VOZaECFDadosRZ.h"
#include "VOZaECFDono.h"
#include "VOZaECFRotinas.h"
#include "VOZaECFTabelas.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaPosPrinter.h>

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QVariant>

#include <algorithm>

namespace {

// The bar-code blocks of the tag table, as the text carries them (case counts).
const char* const kTagsCodBarra[] = {
    "<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>",
    "<upca>", "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>", "<qrcode>",
};

const plat::TPaginaCodigo& TabelaPaginaECF(quint16 pagina)
{
    const plat::TPaginaCodigo* t = plat::PaginaCodigo(pagina);
    if (!t)
        throw EVOZaECFErro(QStringLiteral("Página de código não suportada: ") + QString::number(pagina));
    return *t;
}

// A message with its "%s" and "%d" filled in order; a text whose placeholders do not fit the values
// is shown as it is.
QString formatarMensagem(const QString& modelo, std::initializer_list<QVariant> valores)
{
    QString r;
    auto v = valores.begin();
    for (qsizetype i = 0; i < modelo.size(); ++i) {
        const QChar c = modelo.at(i);
        if (c != QLatin1Char('%')) {
            r += c;
            continue;
        }
        const QChar tipo = i + 1 < modelo.size() ? modelo.at(i + 1) : QChar();
        if (tipo == QLatin1Char('%'))
            r += QLatin1Char('%');
        else if (v != valores.end() && tipo == QLatin1Char('s') && v->typeId() == QMetaType::QString)
            r += (v++)->toString();
        else if (v != valores.end() && tipo == QLatin1Char('d') && v->typeId() == QMetaType::Int)
            r += QString::number((v++)->toInt());
        else
            return modelo;
        ++i;
    }
    return r;
}

// One reading of the Z data: a printer that cannot answer it leaves its field unset, and the rest
// is still read.
template <class F>
void lerProtegido(F&& ler)
{
    try {
        ler();
    } catch (const std::exception&) {
    }
}

int contadorZ(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QByteArray textoDoRelatorio(const QStringList& Relatorio)
{
    QByteArray r;
    for (const QString& l : Relatorio)
        r += l.toUtf8() + '\n';
    return r;
}

}  // namespace

// --- the state -----------------------------------------------------------------------------------------

void TVOZaECFClass::CorrigeEstadoErro(bool Reducao)
{
    switch (GetEstado()) {
    case estVenda:
    case estPagamento:
        CancelaCupom(0);
        break;
    case estRelatorio:
        FechaRelatorio();
        break;
    case estBloqueada:
        DisparaMsgErro(EVOZaECFCMDInvalido(QStringLiteral("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00")));
    case estRequerZ:
        if (Reducao) {
            try {
                ReducaoZ(plat::Agora());
            } catch (const std::exception&) {
                // A receipt left open stops the reduction: cancel it and try once more.
                try {
                    CancelaCupom(0);
                    ReducaoZ(plat::Agora());
                } catch (const std::exception&) {
                }
            }
        }
        break;
    case estRequerX:
        LeituraX();
        break;
    case estNaoFiscal:
        CancelaNaoFiscal();
        break;
    default:
        break;
    }

    // Whatever document is still open, closed the ways a printer may accept.
    const std::function<void()> tentativas[] = {
        [this] { FechaNaoFiscal(QByteArray(), 0); },
        [this] { CancelaNaoFiscal(); },
        [this] { FechaRelatorio(); },
    };
    for (const auto& tentar : tentativas) {
        if (GetEstado() == estLivre)
            break;
        try {
            tentar();
        } catch (const std::exception&) {
        }
    }
}

bool TVOZaECFClass::TestaPodeAbrirCupom()
{
    QString erro;
    const TVOZaECFEstado estado = GetEstado();
    switch (estado) {
    case estLivre:
        return true;
    case estNaoInicializada:
        erro = QStringLiteral("Impressora nao foi Inicializada (Ativo = false)");
        break;
    case estVenda:
        erro = QStringLiteral("Cupom Fiscal aberto");
        break;
    case estBloqueada:
        erro = QStringLiteral("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
        break;
    case estRequerZ:
        erro = QStringLiteral("Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender");
        break;
    case estRequerX:
        erro = QStringLiteral("A impressora %1 requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para "
                              "poder vender")
                   .arg(ModeloStr());
        break;
    default:
        erro = QStringLiteral("Estado da impressora %1  é \r\n %2 (não é Livre) ").arg(ModeloStr(), NomeEstadoECF(estado));
        break;
    }
    DisparaMsgErro(EVOZaECFCMDInvalido(erro));
}

// --- non-fiscal receipts and cash movements ------------------------------------------------------------

void TVOZaECFClass::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                      const QByteArray& Obs, int IndiceBMP)
{
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, false, [&] { fpDono->FechaNaoFiscal(Obs, IndiceBMP); });
}

void TVOZaECFClass::NaoFiscalCompletoPeloDono(const QString& CodCNF, const plat::Decimal& Valor,
                                              const QString& CodFormaPagto, bool PagamentoOpcional,
                                              const std::function<void()>& Fecha)
{
    fpDono->AbreNaoFiscal(QString(), QString(), QString());
    try {
        fpDono->RegistraItemNaoFiscal(CodCNF, Valor, QByteArray());
        try {
            fpDono->SubtotalizaNaoFiscal(plat::Decimal(0), QByteArray());
            fpDono->EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, QByteArray(), false);
        } catch (const std::exception&) {
            if (!PagamentoOpcional)
                throw;
            // the printer takes the closing without them
        }
        Fecha();
    } catch (...) {
        // A receipt half made is not left open; the first error is the one that tells.
        try {
            fpDono->CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TVOZaECFClass::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                            const QString& DescricaoFPG, int)
{
    const TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFDescricao(DescricaoCNF, true, true);
    if (!cnf)
        throw EVOZaECFErro(QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"") +
                           DescricaoCNF + QStringLiteral("\" "));
    const TVOZaECFFormaPagamento* fpg = AchaFPGDescricao(DescricaoFPG, true, true, false);
    if (!fpg)
        throw EVOZaECFErro(QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"") + DescricaoFPG +
                           QStringLiteral("\" "));
    NaoFiscalCompleto(cnf->Indice, Valor, fpg->Indice, Obs, 0);
}

void TVOZaECFClass::PulaLinhas(int NumLinhas)
{
    const int n = NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas;
    LinhaRelatorioGerencial(QByteArray(std::max(n, 0), '\n'), 0);
}

void TVOZaECFClass::CortaPapel(bool)
{
    // No cut command here: the paper is fed past the cutter for a hand cut.
    LinhaRelatorioGerencial(QByteArrayLiteral("\n\n\n"), 0);
}

void TVOZaECFClass::PreparaTEF()
{
    try {
        fpDono->FechaRelatorio();
    } catch (const std::exception&) {
    }
    fpDono->CarregaAliquotas();
    fpDono->CarregaFormasPagamento();
    fpDono->CarregaComprovantesNaoFiscais();
}

// --- readings parsed from printed readings -------------------------------------------------------------

QString TVOZaECFClass::GetNumReducoesZRestantes()
{
    QStringList linhas;
    LeituraXSerial(linhas);
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        if (!linhas[i].toUpper().contains(QStringLiteral("REDUÇÕES RESTANTES:")))
            continue;
        QString digitos;
        for (const QChar c : linhas[i].mid(29, 40).trimmed())
            if (c.isDigit())
                digitos += c;
        return digitos.trimmed();
    }
    return {};
}

QDateTime TVOZaECFClass::GetDataHoraSB()
{
    bool ok = false;
    int crz = GetNumCRZ().trimmed().toInt(&ok);
    if (!ok)
        crz = 1;
    QStringList linhas;
    LeituraMemoriaFiscalSerial(crz, crz, linhas, false);

    const auto ehData = [](const QString& l) {
        return l.size() >= 8 && l[0].isDigit() && l[1].isDigit() && l[3].isDigit() && l[4].isDigit() &&
               l[6].isDigit() && l[7].isDigit() && l[2] != QLatin1Char('.') && l[5] != QLatin1Char('.');
    };
    qsizetype i = 0;
    while (i < linhas.size() && !linhas[i].contains(QStringLiteral("SOFTWARE B")))
        ++i;
    QString candidata;
    for (++i; i < linhas.size(); ++i) {
        const QString l = linhas[i].trimmed();
        if (ehData(l)) {
            candidata = l;
            continue;
        }
        if (l.isEmpty() && candidata.isEmpty())
            continue;
        break;
    }
    if (candidata.isEmpty())
        return {};
    const QString data = candidata.mid(std::max<qsizetype>(candidata.indexOf(QLatin1Char('/')) - 2, 0), 10);
    const QString hora = candidata.mid(std::max<qsizetype>(candidata.indexOf(QLatin1Char(':')) - 2, 0), 8);
    const QDateTime r =
        QDateTime::fromString(data + QLatin1Char(' ') + hora, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!r.isValid())
        throw EVOZaECFErro(QStringLiteral("Data/hora do Software Básico inválida: ") + data + QLatin1Char(' ') + hora);
    return r;
}

plat::Decimal TVOZaECFClass::GetTotalNaoFiscal()
{
    try {
        LerTotaisComprovanteNaoFiscal();
    } catch (const std::exception&) {
        return plat::Decimal(0);
    }
    plat::Decimal total(0);
    const TVOZaECFComprovantesNaoFiscais* cnfs = ComprovantesNaoFiscais();
    for (int i = 0; cnfs && i < cnfs->Count(); ++i)
        total = total + (*cnfs)[i]->Total;
    return total;
}

// --- tags ----------------------------------------------------------------------------------------------

QByteArray TVOZaECFClass::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    const QByteArray tag = ATag.toLower();
    return TraduzirTag(tag) + Conteudo + TraduzirTag("</" + tag.mid(1));
}

bool TVOZaECFClass::PossuiTagCodBarra(const QString& ATexto)
{
    for (const char* tag : kTagsCodBarra)
        if (ATexto.contains(QLatin1String(tag), Qt::CaseSensitive))
            return true;
    return false;
}

// --- code pages ----------------------------------------------------------------------------------------
//
// The program's text goes to the printer in the printer's page, through the ANSI page (Windows-1252)
// as the printers' tables are written. A page without a table is refused rather than sent as "?".

QByteArray TVOZaECFClass::CodificarPaginaDeCodigoECF(const QString& ATexto)
{
    const QByteArray ansi = plat::TextoParaAnsi(ATexto);
    if (fpPaginaDeCodigo != 0) {
        TabelaPaginaECF(fpPaginaDeCodigo);
        return TVOZaPosPrinter::ConverterPaginaCodigo(ansi, fpPaginaDeCodigo);
    }
    // No page: plain ASCII, the accented letters as their base letters and any other byte the
    // printer could take for a command a blank; backspace and the line breaks stay.
    return RemoverAcentosECF(ansi);
}

QString TVOZaECFClass::DecodificarPaginaDeCodigoECF(const QByteArray& ATexto)
{
    if (fpPaginaDeCodigo == 0)
        return plat::AnsiParaTexto(ATexto);
    const plat::TPaginaCodigo& pagina = TabelaPaginaECF(fpPaginaDeCodigo);
    QString unicode;
    unicode.reserve(ATexto.size());
    for (const char c : ATexto) {
        const char32_t u = pagina.paraUnicode[static_cast<unsigned char>(c)];
        unicode += QString::fromUcs4(&u, 1);
    }
    // Read back as the ANSI page reads it: what that page lacks is "?", as on the way in.
    return plat::AnsiParaTexto(plat::TextoParaAnsi(unicode));
}

// --- PAF files -----------------------------------------------------------------------------------------

void TVOZaECFClass::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                     const QString& DirArquivos, const QString& NumeroSerie)
{
    // An inverted period would make no file and say nothing.
    if (DataFinal < DataInicial)
        throw EVOZaECFErro(QStringLiteral("Período inválido: data final anterior à inicial."));
    const QString serie = NumeroSerie.isEmpty() ? GetNumSerie() : NumeroSerie;
    QString pasta = DirArquivos;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    for (QDateTime dia = DataInicial; dia <= DataFinal; dia = dia.addDays(1)) {
        const QString arquivo = pasta + NomeArquivoCAT52(RFDID(), serie, dia.date());
        ArquivoMFD_DLL(dia, dia, QFile::encodeName(arquivo), {docTodos}, finNFPTDM);
    }
}

// --- reports in copies ---------------------------------------------------------------------------------

void TVOZaECFClass::RelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice)
{
    // A report left open by an earlier failure would refuse this one.
    try {
        fpDono->FechaRelatorio();
    } catch (const std::exception&) {
    }
    {
        const QString msgAguarde = fsMsgAguarde;
        const auto restaura = qScopeGuard([&] { fsMsgAguarde = msgAguarde; });
        fsMsgAguarde = QStringLiteral("Abrindo Relatório Gerencial, aguarde %d seg");
        fpDono->AbreRelatorioGerencial(Indice);
    }
    ImprimeViasGuardadas(Relatorio, Vias, Indice, [this] { ImprimeViasRelatorioGerencial(fsRelatorio, fsVias, fsIndiceRG); });
}

void TVOZaECFClass::CupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                   const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor,
                                   const QStringList& Relatorio, int Vias)
{
    fpDono->AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
    ImprimeViasGuardadas(Relatorio, Vias, 0, [this] { ImprimeViasCupomVinculado(fsRelatorio, fsVias); });
}

void TVOZaECFClass::ImprimeViasGuardadas(const QStringList& Relatorio, int Vias, int Indice,
                                         const std::function<void()>& imprimir)
{
    const bool retentar = fsRetentar;
    const auto restaura = qScopeGuard([&] {
        fsFormMsgControla = true;
        fsRetentar = retentar;
    });
    // A copy half printed is not printed again on a retry: no questions while they print.
    fsRetentar = false;
    fsRelatorio = Relatorio;
    fsVias = quint16(std::max(Vias, 0));
    fsIndiceRG = Indice;
    if (fsExibeMensagem) {
        fsFormMsgControla = false;
        FormMsgDoProcedure(imprimir, 0);
    } else {
        imprimir();
    }
}

void TVOZaECFClass::ImprimeVias(const QString& Documento, const QStringList& Relatorio, int Vias,
                                const std::function<void(const QByteArray&)>& linha)
{
    const QByteArray texto = textoDoRelatorio(Relatorio);
    for (int via = 1; via <= Vias; ++via) {
        FormMsgPinta(formatarMensagem(fsMsgRelatorio, {Documento, via}));
        linha(texto);
        if (via < Vias) {
            fpDono->PulaLinhas(0);
            fpDono->CortaPapel(false);
            PausaEntreVias(via);
        }
    }
}

void TVOZaECFClass::ImprimeViasRelatorioGerencial(const QStringList& Relatorio, int Vias, int)
{
    // The report is already open: its index is not needed here.
    ImprimeVias(QStringLiteral("Relatório Gerencial"), Relatorio, Vias,
                [this](const QByteArray& texto) { fpDono->LinhaRelatorioGerencial(texto, 0); });
    FormMsgPinta(QStringLiteral("Fechando Relatório Gerencial"));
    fpDono->FechaRelatorio();
}

void TVOZaECFClass::ImprimeViasCupomVinculado(const QStringList& Relatorio, int Vias)
{
    ImprimeVias(QStringLiteral("Cupom Vinculado"), Relatorio, Vias,
                [this](const QByteArray& texto) { fpDono->LinhaCupomVinculado(texto); });
    FormMsgPinta(QStringLiteral("Fechando Cupom Vinculado"));
    fpDono->FechaRelatorio();
}

void TVOZaECFClass::PausaEntreVias(int Via)
{
    const QDateTime fim = plat::Agora().addSecs(fsPausaRelatorio);
    fsFormMsgTeclaParaFechar = 13;
    const auto restaura = qScopeGuard([this] {
        fsFormMsgTeclaParaFechar = 0;
        fsFormMsgEstado = fmsProcessando;
    });
    qint64 anterior = 0;
    while (plat::Agora() < fim && fsFormMsgEstado == fmsProcessando) {
        const qint64 segundos = plat::Agora().secsTo(fim);
        if (segundos != anterior) {
            anterior = segundos;
            FormMsgPinta(formatarMensagem(fsMsgPausaRelatorio, {Via, int(segundos)}));
        }
        if (fpDevice && fpDevice->ProcessMessages)
            QCoreApplication::processEvents();
        // Short sleeps: the pause costs no processor and Enter still ends it at once.
        plat::Esperar(20);
    }
}

// --- text for printers of one line per command ---------------------------------------------------------

void TVOZaECFClass::ImprimeTextoEmLinhas(const QByteArray& Texto, const QByteArray& PrefixoCMD)
{
    const int colunas = std::max(fpColunas, 1);
    QList<QByteArray> linhas;
    if (Texto.isEmpty()) {
        linhas << QByteArray();
    } else {
        QList<QByteArray> partes = Texto.split('\n');
        // A final line break ends the last line; it opens no other.
        if (partes.size() > 1 && partes.last().isEmpty())
            partes.removeLast();
        for (QByteArray parte : partes) {
            if (parte.endsWith('\r'))
                parte.chop(1);
            if (parte.isEmpty())
                linhas << QByteArray();
            for (qsizetype i = 0; i < parte.size(); i += colunas)
                linhas << parte.mid(i, colunas);
        }
    }
    for (const QByteArray& linha : linhas) {
        EnviaComando(PrefixoCMD + linha.leftJustified(colunas, ' '), 6);
        if (!fpTermica)
            plat::Esperar(100);
        try {
            EmLinha(1);
        } catch (const std::exception&) {
        }
    }
}

// --- the Z data through the component ------------------------------------------------------------------

void TVOZaECFClass::PreencheCabecalhoDadosRZ()
{
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    z.Clear();
    IVOZaECFDono& c = *fpDono;
    lerProtegido([&] { z.DataDaImpressora = c.DataHora(); });
    lerProtegido([&] { z.NumeroDeSerie = c.NumSerie().toUtf8(); });
    lerProtegido([&] { z.NumeroDeSerieMFD = c.NumSerieMFD().toUtf8(); });
    lerProtegido([&] { z.NumeroDoECF = c.NumECF().toUtf8(); });
    lerProtegido([&] { z.NumeroDaLoja = c.NumLoja().toUtf8(); });
}

QString TVOZaECFClass::GetDadosReducaoZ()
{
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    IVOZaECFDono& c = *fpDono;

    lerProtegido([&] { z.SetDataDoMovimento(c.DataMovimento()); });
    lerProtegido([&] { z.NumeroCOOInicial = c.NumCOOInicial().toUtf8(); });
    const std::pair<int*, QString (IVOZaECFDono::*)()> contadores[] = {
        {&z.COO, &IVOZaECFDono::NumCupom}, {&z.GNF, &IVOZaECFDono::NumGNF},   {&z.CRO, &IVOZaECFDono::GetNumCRO},
        {&z.CRZ, &IVOZaECFDono::GetNumCRZ}, {&z.CCF, &IVOZaECFDono::NumCCF},  {&z.CDC, &IVOZaECFDono::NumCDC},
        {&z.CFC, &IVOZaECFDono::NumCFC},   {&z.GRG, &IVOZaECFDono::NumGRG},   {&z.GNFC, &IVOZaECFDono::NumGNFC},
        {&z.CFD, &IVOZaECFDono::NumCFD},   {&z.NCN, &IVOZaECFDono::NumNCN},   {&z.CCDC, &IVOZaECFDono::NumCCDC},
    };
    for (const auto& contador : contadores) {
        // Named apart: a lambda of clang 14 cannot capture a structured binding.
        int* const campo = contador.first;
        const auto ler = contador.second;
        lerProtegido([&] { *campo = contadorZ((c.*ler)()); });
    }
    lerProtegido([&] { z.ValorGrandeTotal = c.GrandeTotal(); });
    lerProtegido([&] { z.ValorVendaBruta = c.VendaBruta(); });
    lerProtegido([&] { z.CancelamentoICMS = c.TotalCancelamentos() + c.TotalCancelamentosEmAberto(); });
    lerProtegido([&] { z.DescontoICMS = c.TotalDescontos(); });
    lerProtegido([&] { z.AcrescimoICMS = c.TotalAcrescimos(); });
    lerProtegido([&] { z.CancelamentoISSQN = c.TotalCancelamentosISSQN() + GetTotalCancelamentosEmAbertoISSQN(); });
    lerProtegido([&] { z.DescontoISSQN = c.TotalDescontosISSQN(); });
    lerProtegido([&] { z.AcrescimoISSQN = c.TotalAcrescimosISSQN(); });
    lerProtegido([&] { z.CancelamentoOPNF = c.TotalCancelamentosOPNF(); });
    lerProtegido([&] { z.DescontoOPNF = c.TotalDescontosOPNF(); });
    lerProtegido([&] { z.AcrescimoOPNF = c.TotalAcrescimosOPNF(); });

    // The day's rates: those with a rate, and the printer's numbered ones.
    lerProtegido([&] {
        c.CarregaAliquotas();
        c.LerTotaisAliquota();
        for (const auto& a : *Aliquotas()) {
            const bool numerada = !a->Indice.isEmpty() &&
                                  std::all_of(a->Indice.begin(), a->Indice.end(), [](QChar ch) { return ch.isDigit(); });
            if (a->Aliquota > plat::Decimal(0) || numerada) {
                auto copia = std::make_unique<TVOZaECFAliquota>();
                copia->Assign(*a);
                z.AdicionaAliquota(std::move(copia));
            }
        }
    });

    lerProtegido([&] { z.SubstituicaoTributariaICMS = c.TotalSubstituicaoTributaria(); });
    lerProtegido([&] { z.IsentoICMS = c.TotalIsencao(); });
    lerProtegido([&] { z.NaoTributadoICMS = c.TotalNaoTributado(); });
    lerProtegido([&] { z.SubstituicaoTributariaISSQN = c.TotalSubstituicaoTributariaISSQN(); });
    lerProtegido([&] { z.IsentoISSQN = c.TotalIsencaoISSQN(); });
    lerProtegido([&] { z.NaoTributadoISSQN = c.TotalNaoTributadoISSQN(); });

    lerProtegido([&] {
        c.CarregaComprovantesNaoFiscais();
        c.LerTotaisComprovanteNaoFiscal();
        for (const auto& cnf : *ComprovantesNaoFiscais()) {
            auto copia = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            copia->Assign(*cnf);
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
        }
        z.TotalOperacaoNaoFiscal = c.TotalNaoFiscal();
    });
    lerProtegido([&] {
        c.CarregaRelatoriosGerenciais();
        for (const auto& rg : *RelatoriosGerenciais()) {
            auto copia = std::make_unique<TVOZaECFRelatorioGerencial>();
            copia->Assign(*rg);
            z.RelatorioGerencial.Add(std::move(copia));
        }
    });
    lerProtegido([&] {
        c.CarregaFormasPagamento();
        c.LerTotaisFormaPagamento();
        for (const auto& fpg : *FormasPagamento()) {
            auto copia = std::make_unique<TVOZaECFFormaPagamento>();
            copia->Assign(*fpg);
            z.MeiosDePagamento.Add(std::move(copia));
        }
        z.TotalTroco = GetTotalTroco();
    });

    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}
