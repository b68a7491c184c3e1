/*
 * Lays out and fills the A4 sheet of one NF-e event at the moment the report starts. Montar drops
 * the old bands, builds new ones from the top of the page down with placeholder texts, then sets
 * the title, the memo texts and the visible bands by event type, looking controls up by name.
 * Fonts are applied next, and the watermark is placed last because its position depends on the
 * finished text heights. The form reads the event, the settings and the optional note through the
 * pointers of its base, which must be set before the run.
 */
#include "VOZaNFeDANFeEventoRLRetrato.h"

#include "ControlesDFe.h"
#include "DFeReportFortes.h"
#include "VOZaDFeReport.h"
#include "VOZaNFeDANFeRLClass.h"

#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>
#include <vovEventoNFe.h>
#include <vovNFe.h>

#include <QDateTime>
#include <QFileInfo>

using plat::TAlinhamento;
using plat::TBandaControles;
using plat::TControle;
using plat::TTipoBandaControles;
using plat::TTipoControle;

using controlesdfe::DataHora;
using controlesdfe::NovaBanda;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Width shared by the frames and rows, out of the page's 794 units; the remaining 54 are left for
// the side margins.
const double kLargura = 740;
// The key barcode's cell, wide enough for the code at a scanner's module (285 units with its quiet
// zones).
const double kInicioBarras = 448;

// Arial is provisional: Fontes later puts the configured face on every label and memo. The tag is
// how Fontes recognises the values whose weight follows the settings.
TControle& Texto(TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double px,
                 bool negrito = false, TAlinhamento a = TAlinhamento::Esquerda, int tag = 0)
{
    TControle& c = controlesdfe::Texto(b, QStringLiteral("Arial"), nome, x, y, w, texto, px, negrito, a);
    c.tag = tag;
    return c;
}

// A text that takes as many lines as it needs. PosicionarMarca looks for this pair, memo type and
// cresce, to count the extra lines.
TControle& MemoCrescente(TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double px)
{
    TControle& c = controlesdfe::Texto(b, QStringLiteral("Arial"), nome, x, y, w, texto, px);
    c.tipo = TTipoControle::Memo;
    c.cresce = true;
    return c;
}

// A row of cells in a frame: each caption above its value (bold, tag 70).
struct TCelula {
    // Left and right edge in band units. Neighbours must share an edge, since only x1 gets a
    // dividing line.
    double x1, x2;
    QString legenda;
    QString valor;  // name of the value label
    QString texto;
};

// Draws one 30-unit row and returns its bottom edge, which the callers pass as the top of the next
// row: three rows starting at 22 end at 52, 82 and 112.
double Linha(TBandaControles& b, const QString& nome, double topo, const QList<TCelula>& celulas)
{
    const double altura = 30;
    b.adicionar(TControle::Quadro(nome, 0, topo, kLargura, altura));
    for (int i = 0; i < celulas.size(); ++i) {
        const TCelula& c = celulas.at(i);
        // The first cell needs no divider, as the frame already draws its left edge.
        if (i > 0)
            b.adicionar(TControle::Linha(nome + QStringLiteral("_%1").arg(i), c.x1, topo, c.x1, topo + altura));
        // Three units of padding on each side: a cell from 0 to 120 holds a text 114 wide. The
        // caption's name derives from the value's, so value names must be unique in the form.
        Texto(b, c.valor + QStringLiteral("_Legenda"), c.x1 + 3, topo + 2, c.x2 - c.x1 - 6, c.legenda, 8);
        Texto(b, c.valor, c.x1 + 3, topo + 13, c.x2 - c.x1 - 6, c.texto, 12, true, TAlinhamento::Esquerda, 70);
    }
    return topo + altura;
}

// Anything other than production is labelled as having no fiscal value.
QString Ambiente(TvovTipoAmbiente a)
{
    return a == taProducao ? S("PRODUÇÃO") : S("HOMOLOGAÇÃO - SEM VALOR FISCAL");
}

}  // namespace

TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato()
{
    // One form prints one event, so no record past number 1 is accepted.
    registro = [](int r) { return r <= 1; };
    // The build waits for this hook because the settings and event pointers are still null during
    // construction. The lambda keeps this, so the form must stay at the same address; the
    // factory's unique_ptr sees to that.
    antesDeImprimir = [this](plat::TFormularioRelatorio&) { RLEventoBeforePrint(); };
}

void TfrlDANFeEventoRLRetrato::RLEventoBeforePrint()
{
    Montar();
}

// Safe to run again for the same form: bands and background are emptied first, so nothing is
// doubled and the font changes of Fontes do not add up.
void TfrlDANFeEventoRLRetrato::Montar()
{
    bandas.clear();
    fundoPagina.clear();
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TDFeReportFortes::AjustarMargem(*this, d);

    // The order of these calls is the order of the bands on paper, and PosicionarMarca adds up
    // heights in the same order.
    MontarCabecalho();
    MontarNFe();
    MontarEvento();
    {
        TBandaControles& j = NovaBanda(*this, QStringLiteral("rlbJustificativa"), TTipoBandaControles::Titulo, 60);
        Texto(j, QStringLiteral("rllTituloJustificativa"), 0, 6, kLargura, QStringLiteral("JUSTIFICATIVA"), 13, true);
        // The frame stretches with the memo inside it, which starts 4 units in from its top and
        // left edges.
        j.adicionar(TControle::Quadro(QStringLiteral("rliJustificativa"), 0, 22, kLargura, 36)).esticar = true;
        MemoCrescente(j, QStringLiteral("rlmJustificativa"), 4, 26, kLargura - 8, QString(), 12);
    }
    MontarPessoa(QStringLiteral("rlbEmitente"), QStringLiteral("EMITENTE"), true);
    MontarPessoa(QStringLiteral("rlbDestinatario"), S("DESTINATÁRIO / REMETENTE"), false);
    MontarCondUso();

    // 2. The watermark, when the file is a picture.
    TControle marca = TControle::Quadro(QStringLiteral("rliMarcaDagua1"), (largura - 353) / 2, 0, 353, 245);
    marca.tipo = TTipoControle::Imagem;
    if (!d.MarcadAgua.isEmpty() && QFileInfo(d.MarcadAgua).isFile())
        marca.imagem.load(d.MarcadAgua);
    marca.visivel = !marca.imagem.isNull();
    // Appended even when there is no picture, only hidden, because PosicionarMarca takes the first
    // background control without checking that one exists.
    fundoPagina.append(marca);

    // 6. By event type: the title, the memos and the bands shown.
    const TInfEvento& ev = fpEventoNFe->InfEvento;
    const TDetEvento& det = ev.detEvento;
    // Title and watermark band for the event types that set no other.
    QString tituloEvento = QStringLiteral("NOME DO EVENTO");
    QString bandaMarca = QStringLiteral("rlbCorrecao");
    // The band is dereferenced unchecked, so the name must be that of a band built above, as with
    // the controls looked up below. These lookups come after the last band is added, so no later
    // addition can move what they refer to.
    auto mostrar = [this](const char* nome, bool visivel) { banda(QString::fromLatin1(nome))->visivel = visivel; };
    TControle& justificativa = *controle(QStringLiteral("rlmJustificativa"));
    TControle& condUso = *controle(QStringLiteral("rlmCondUso"));
    TControle& correcao = *controle(QStringLiteral("rlmCorrecao"));
    TControle& tituloCondUso = *controle(QStringLiteral("rllTituloCondUso"));
    TControle& tituloCorrecao = *controle(QStringLiteral("rllTituloCorrecao"));
    switch (ev.tpEvento) {
    case teCCe: {
        tituloEvento = S("CARTA DE CORREÇÃO ELETRÔNICA");
        tituloCondUso.texto = S("CONDIÇÕES DE USO");
        // An event built in the program and sent carries the standard conditions, which the model
        // only holds once it was read back: print what was sent.
        QString cond = det.xCondUso().isEmpty() ? kCondicaoUsoCCe : det.xCondUso();
        // Turns the running text into a list: "as follows: I - a; II - b" becomes three lines,
        // broken after the colon and in place of the semicolon.
        cond.replace(QLatin1Char(';'), QLatin1Char('\n'));
        cond.replace(QStringLiteral(": I"), QStringLiteral(":\nI"));
        condUso.texto = cond;
        QString corr = det.xCorrecao;
        corr.replace(QLatin1Char(';'), QLatin1Char('\n'));
        correcao.texto = corr;
        mostrar("rlbJustificativa", false);
        mostrar("rlbCondUso", true);
        mostrar("rlbCorrecao", true);
        tituloCorrecao.visivel = true;
        break;
    }
    case teCancelamento:
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada:
        tituloEvento = ev.tpEvento == teCancelamento               ? S("CANCELAMENTO DE NF-E")
                       : ev.tpEvento == teManifDestConfirmacao     ? S("CONFIRMAÇÃO DA OPERAÇÃO")
                       : ev.tpEvento == teManifDestCiencia         ? S("CIÊNCIA DA EMISSÃO/OPERAÇÃO")
                       : ev.tpEvento == teManifDestDesconhecimento ? S("DESCONHECIMENTO DA OPERAÇÃO")
                                                                   : S("OPERAÇÃO NÃO REALIZADA");
        // Of these five events only two have their justification copied; for the other three the
        // band is shown with an empty memo.
        if (ev.tpEvento == teCancelamento || ev.tpEvento == teManifDestOperNaoRealizada)
            justificativa.texto = det.xJust;
        mostrar("rlbJustificativa", true);
        mostrar("rlbCondUso", false);
        mostrar("rlbCorrecao", false);
        // The conditions and the correction are hidden here, so the recipient's band is the last
        // one above the footer.
        bandaMarca = QStringLiteral("rlbDestinatario");
        break;
    case teEPECNFe:
        tituloEvento = S("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
        tituloCondUso.texto = S("DESCRIÇÃO");
        // The conditions band is reused for a summary of the note. The labels are padded to 16
        // characters before the colon, which lines up exactly only in a fixed-pitch face.
        condUso.texto = QStringList{S("Destinatário    : ") + det.dest.CNPJCPF,
                                    S("Valor da Nota   : ") + FormatarNumeroBrasil(det.vNF, 2),
                                    S("Valor do ICMS   : ") + FormatarNumeroBrasil(det.vICMS, 2),
                                    S("Valor do ICMS ST: ") + FormatarNumeroBrasil(det.vST, 2)}
                            .join(QLatin1Char('\n'));
        mostrar("rlbJustificativa", false);
        mostrar("rlbCondUso", true);
        mostrar("rlbCorrecao", false);
        // With the caption hidden, the band's hook in MontarCondUso ends the band right below the
        // memo.
        tituloCorrecao.visivel = false;
        break;
    case teCancSubst:
        tituloEvento = S("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO");
        justificativa.texto = det.xJust + QLatin1Char('\n') + det.chNFeRef;
        break;
    default:
        break;
    }
    // 5. Issuer and recipient only with the note.
    if (!fpNFe) {
        mostrar("rlbEmitente", false);
        mostrar("rlbDestinatario", false);
    }
    // 7.
    controle(QStringLiteral("rllTituloEvento"))->texto = tituloEvento;
    controle(QStringLiteral("rllTituloEvento2"))->texto = tituloEvento;
    // Also becomes the document's title when printing, and when a PDF is saved without a note.
    titulo = tituloEvento;

    // 8. The footer.
    TControle& sistema = *controle(QStringLiteral("rllSistema"));
    sistema.texto = d.Sistema;
    sistema.visivel = !d.Sistema.isEmpty();
    TControle& usuario = *controle(QStringLiteral("rllDataHoraImpressao"));
    // The time shares its label with the user, so an empty Usuario hides both.
    usuario.texto = S("DATA / HORA DA IMPRESSÃO: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                    QStringLiteral(" - ") + d.Usuario;
    usuario.visivel = !d.Usuario.isEmpty();

    // Fonts go first: face and size decide how many lines the memos take, and the watermark's
    // height is worked out from those lines.
    Fontes();
    PosicionarMarca(bandaMarca);
}

void TfrlDANFeEventoRLRetrato::MontarCabecalho()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlbCabecalho"), TTipoBandaControles::CabecalhoPagina, 74);
    TControle logo = TControle::Quadro(QStringLiteral("rliLogo"), 0, 2, 100, 66);
    logo.tipo = TTipoControle::Imagem;
    logo.modo = plat::TModoImagem::Ajustar;
    // The result decides both whether the logo is shown and where the texts start, so a logo that
    // fails to load leaves no gap.
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo.imagem, d.Logo);
    logo.visivel = comLogo;
    b.adicionar(logo);
    // 1. With a logo the texts start right of it.
    const double x = comLogo ? 88 : 8;
    // Both layouts end at 738: 88 + 650 with a logo, 8 + 730 without.
    const double w = comLogo ? 650 : 730;
    Texto(b, QStringLiteral("rllTituloEvento"), x, 6, w, QStringLiteral("NOME DO EVENTO"), 16, true, TAlinhamento::Centro);
    Texto(b, QStringLiteral("rllLinha1"), x, 32, w, S("Não possui valor fiscal. Simples representação do evento indicado abaixo."), 13,
          false, TAlinhamento::Centro);
    Texto(b, QStringLiteral("rllLinha2"), x, 50, w, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 13, false,
          TAlinhamento::Centro);
}

void TfrlDANFeEventoRLRetrato::MontarNFe()
{
    // 3. The note's fields come from the event's key, as far as the key goes.
    const QString chave = fpEventoNFe->InfEvento.chNFe;
    const QString digitos = SoDigitos(chave);
    // Positions count from 1, as in the layout of the access key. Past the end of a short key mid
    // gives an empty string, so missing fields come out blank.
    const auto trecho = [&digitos](int inicio, int tamanho) { return digitos.mid(inicio - 1, tamanho); };
    // The nine digits from position 26 in groups of three: 000001234 prints as 000.001.234. A
    // group the key does not reach adds no dot.
    QString numero = trecho(26, 3);
    for (int inicio : {29, 32})
        if (!trecho(inicio, 3).isEmpty())
            numero += QLatin1Char('.') + trecho(inicio, 3);
    // The key holds the year before the month, so 2405 at positions 3 to 6 prints as 05/24.
    const QString mesAno = trecho(5, 2) + (trecho(3, 2).isEmpty() ? QString() : QLatin1Char('/') + trecho(3, 2));

    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlbNFe"), TTipoBandaControles::Titulo, 120);
    Texto(b, QStringLiteral("rllTituloNFe"), 0, 6, kLargura, S("NOTA FISCAL ELETRÔNICA"), 13, true);
    double y = Linha(b, QStringLiteral("rliNFe"), 22,
                     {{0, 90, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), trecho(21, 2)},
                      {90, 180, S("SÉRIE"), QStringLiteral("rllSerie"), trecho(23, 3)},
                      {180, 330, S("NÚMERO"), QStringLiteral("rllNumNFe"), numero},
                      {330, kInicioBarras, S("MÊS / ANO DA EMISSÃO"), QStringLiteral("rllEmissao"), mesAno},
                      {kInicioBarras, kLargura, QString(), QStringLiteral("rllVazio"), QString()}});
    // Laid over the row's last cell, which is left empty for it: 288 units wide, enough for the
    // 285 the code needs, and inside the frame that runs from 22 to 52. It encodes the bare
    // digits, while the row below shows the key formatted for reading.
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarras"), kInicioBarras + 2, 24, kLargura - kInicioBarras - 4, 26,
                                             digitos));
    Linha(b, QStringLiteral("rliChave"), y, {{0, kLargura, QStringLiteral("CHAVE DE ACESSO"), QStringLiteral("rllChave"),
                                             FormatarChaveAcesso(chave)}});
    b.altura = y + 30 + 4;
}

// The first two rows come from the event as it was issued, the third from the answer that
// registered it. Title, three rows and a gap of 4 make the band 116 high.
void TfrlDANFeEventoRLRetrato::MontarEvento()
{
    // 4. The event and its registration.
    const TInfEvento& ev = fpEventoNFe->InfEvento;
    const TRetInfEvento& ret = fpEventoNFe->RetInfEvento;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlbEvento"), TTipoBandaControles::Titulo, 120);
    Texto(b, QStringLiteral("rllTituloEvento2"), 0, 6, kLargura, QStringLiteral("NOME DO EVENTO"), 13, true);
    double y = Linha(b, QStringLiteral("rliEvento1"), 22,
                     {{0, 120, QStringLiteral("ORGAO"), QStringLiteral("rllOrgao"), QString::number(ev.cOrgao())},
                      {120, 460, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"), Ambiente(ev.tpAmb)},
                      {460, kLargura, QStringLiteral("DATA / HORA DO EVENTO"), QStringLiteral("rllEmissaoEvento"), DataHora(ev.dhEvento)}});
    y = Linha(b, QStringLiteral("rliEvento2"), y,
              {{0, 120, QStringLiteral("EVENTO"), QStringLiteral("rllTipoEvento"), ev.TipoEvento()},
               {120, 460, S("DESCRIÇÃO DO EVENTO"), QStringLiteral("rllDescricaoEvento"), ev.DescEvento()},
               {460, 600, S("SEQUÊNCIA DO EVENTO"), QStringLiteral("rllSequenciaEvento"), QString::number(ev.nSeqEvento)},
               {600, kLargura, S("VERSÃO DO EVENTO"), QStringLiteral("rllVersaoEvento"), ev.versaoEvento}});
    y = Linha(b, QStringLiteral("rliEvento3"), y,
              {{0, 300, QStringLiteral("STATUS"), QStringLiteral("rllStatus"),
                QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo},
               {300, 460, QStringLiteral("PROTOCOLO"), QStringLiteral("rllProtocolo"), ret.nProt},
               {460, kLargura, QStringLiteral("DATA / HORA DO REGISTRO"), QStringLiteral("rllDataHoraRegistro"), DataHora(ret.dhRegEvento)}});
    b.altura = y + 4;
}

void TfrlDANFeEventoRLRetrato::MontarPessoa(const QString& nomeBanda, const QString& tituloBanda, bool emitente)
{
    // 5. From the note, when there is one.
    QString nome, documento, endereco, bairro, cep, municipio, fone, uf, ie;
    // Without a note the fields stay blank, but the band is still built because Montar finds it by
    // name in order to hide it.
    if (fpNFe) {
        // The casts give both branches the common address type, so that one reference serves
        // issuer and recipient.
        const TEndereco& e = emitente ? static_cast<const TEndereco&>(fpNFe->Emit.EnderEmit)
                                      : static_cast<const TEndereco&>(fpNFe->Dest.EnderDest);
        nome = emitente ? fpNFe->Emit.xNome : fpNFe->Dest.xNome;
        documento = FormatarCNPJouCPF(emitente ? fpNFe->Emit.CNPJCPF : fpNFe->Dest.CNPJCPF);
        // The complement is added only when there is one: "Rua A, 10" or "Rua A, 10 Sala 2".
        endereco = e.xLgr + QStringLiteral(", ") + e.nro + (e.xCpl.isEmpty() ? QString() : QLatin1Char(' ') + e.xCpl);
        bairro = e.xBairro;
        // The postal code is a number, and 0 stands for none and prints blank.
        cep = e.CEP > 0 ? FormatarCEPInteiro(e.CEP) : QString();
        municipio = e.xMun;
        fone = FormatarFone(e.fone);
        uf = e.UF;
        ie = emitente ? fpNFe->Emit.IE : fpNFe->Dest.IE;
    }
    // The prefix keeps the names of the two bands' controls apart.
    const QString p = emitente ? QStringLiteral("rllEmit") : QStringLiteral("rllDest");
    TBandaControles& b = NovaBanda(*this, nomeBanda, TTipoBandaControles::Titulo, 120);
    Texto(b, p + QStringLiteral("Titulo"), 0, 6, kLargura, tituloBanda, 13, true);
    double y = Linha(b, p + QStringLiteral("1"), 22,
                     {{0, 560, QStringLiteral("NOME / RAZÃO SOCIAL"), p + QStringLiteral("Nome"), nome},
                      {560, kLargura, QStringLiteral("CNPJ / CPF"), p + QStringLiteral("CNPJ"), documento}});
    y = Linha(b, p + QStringLiteral("2"), y,
              {{0, 400, S("ENDEREÇO"), p + QStringLiteral("Endereco"), endereco},
               {400, 620, S("BAIRRO / DISTRITO"), p + QStringLiteral("Bairro"), bairro},
               {620, kLargura, QStringLiteral("CEP"), p + QStringLiteral("CEP"), cep}});
    y = Linha(b, p + QStringLiteral("3"), y,
              {{0, 330, S("MUNICÍPIO"), p + QStringLiteral("Municipio"), municipio},
               {330, 500, QStringLiteral("FONE / FAX"), p + QStringLiteral("Fone"), fone},
               {500, 560, QStringLiteral("UF"), p + QStringLiteral("UF"), uf},
               {560, kLargura, S("INSCRIÇÃO ESTADUAL"), p + QStringLiteral("IE"), ie}});
    b.altura = y + 4;
}

void TfrlDANFeEventoRLRetrato::MontarCondUso()
{
    TBandaControles& c = NovaBanda(*this, QStringLiteral("rlbCondUso"), TTipoBandaControles::Titulo, 60);
    Texto(c, QStringLiteral("rllTituloCondUso"), 0, 6, kLargura, S("CONDIÇÕES DE USO"), 13, true);
    MemoCrescente(c, QStringLiteral("rlmCondUso"), 4, 24, kLargura - 8, QString(), 12);
    Texto(c, QStringLiteral("rllTituloCorrecao"), 0, 44, kLargura, S("CORREÇÃO"), 13, true);
    // The caption stays at the bottom of the conditions, however far they grow.
    c.antesDeImprimir = [](TBandaControles& banda, plat::TEstadoImpressao&, bool&) {
        const TControle& m = *banda.controle(QStringLiteral("rlmCondUso"));
        TControle& t = *banda.controle(QStringLiteral("rllTituloCorrecao"));
        // With a memo of 3 lines of 15 units starting at 24, the caption moves to 24 + 45 + 4 =
        // 73, and the 30 units of the two extra lines are taken off the band's height. An empty
        // memo counts as one line.
        const double linha = plat::AlturaLinhaUnidades(m);
        const int linhas = qMax(1, plat::LinhasMemo(m));
        t.y = m.y + linhas * linha + 4;
        // The layer adds the memo's growth to the band's height itself.
        banda.altura = (t.visivel ? t.base() + 2 : t.y) - (linhas - 1) * linha;
    };

    TBandaControles& r = NovaBanda(*this, QStringLiteral("rlbCorrecao"), TTipoBandaControles::Resumo, 30);
    MemoCrescente(r, QStringLiteral("rlmCorrecao"), 4, 4, kLargura - 8, QString(), 12);

    TBandaControles& u = NovaBanda(*this, QStringLiteral("rlbUsuario"), TTipoBandaControles::RodapePagina, 16);
    Texto(u, QStringLiteral("rllDataHoraImpressao"), 0, 2, 450, QString(), 7);
    Texto(u, QStringLiteral("rllSistema"), 450, 2, 290, QString(), 8, false, TAlinhamento::Direita);
}

void TfrlDANFeEventoRLRetrato::Fontes()
{
    const TFonte& f = fpDANFe->Fonte();
    const QString face = f.NomeDaFace();
    for (TBandaControles& b : bandas)
        for (TControle& c : b.controles) {
            if (c.tipo != TTipoControle::Rotulo && c.tipo != TTipoControle::Memo)
                continue;
            c.familia = face;
            // Courier New runs wider than Arial, so it is set one size smaller to help the texts
            // fit their cells.
            if (f.Nome == nfCourierNew)
                c.pontos -= 1;
            // Only the row values follow the bold setting; titles keep their own weight.
            if (c.tag == 70)
                c.negrito = f.Negrito;
        }
}

void TfrlDANFeEventoRLRetrato::PosicionarMarca(const QString& nomeBanda)
{
    // The bands print one under the other from the top margin: the band's bottom is the sum of the
    // heights of the bands shown up to it (the memos at their grown height).
    double base = margemSuperior * 96 / 25.4;
    for (const TBandaControles& b : bandas) {
        // Hidden bands take no room. If the named band is itself hidden, the loop never stops at
        // it and sums all the visible bands except the page footer.
        if (!b.visivel || b.tipo == TTipoBandaControles::RodapePagina)
            continue;
        double altura = b.altura;
        // The band's height already includes the first line of the memo, so 4 lines of 15 units
        // add 45.
        for (const TControle& c : b.controles)
            if (c.tipo == TTipoControle::Memo && c.cresce)
                altura += (plat::LinhasMemo(c) - 1) * plat::AlturaLinhaUnidades(c);
        base += altura;
        if (b.nome == nomeBanda)
            break;
    }
    TControle& marca = fundoPagina.first();
    // Puts the middle of the picture halfway between the top of the page and that bottom edge: for
    // 700 the top is 350 - 122.5 = 227.5.
    marca.y = base / 2 - marca.altura / 2;
}
