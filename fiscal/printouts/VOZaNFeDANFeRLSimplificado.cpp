/*
 * Lays out the simplified DANFE as a list of report bands holding positioned text, rules, a logo
 * and a barcode. The constructor fixes the page and hooks the before-print event, which empties
 * the band list and rebuilds it from the note in fpNFe and the options in fpDANFe, so both must be
 * set before printing. Everything but the items is written while the bands are built. The items
 * use one empty template band inside a sub-detail: its record callback moves FNumItem along the
 * note, and the template's own event then fills the band from that item.
 */
#include "VOZaNFeDANFeRLSimplificado.h"

#include "ControlesDFe.h"
#include "DFeReportFortes.h"
#include "VOZaDFeReport.h"
#include "VOZaNFeDANFeRLClass.h"

#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>
#include <vovConversao.h>
#include <vovConversaoNFe.h>
#include <vovNFe.h>

#include <QDateTime>

using plat::TAlinhamento;
using plat::TBandaControles;
using plat::TControle;
using plat::TTipoBandaControles;
using plat::TTipoControle;

using controlesdfe::DataHora;
using controlesdfe::NovaBanda;

namespace {

// Captions with accents go through here so that their bytes are read as UTF-8.
QString S(const char* t) { return QString::fromUtf8(t); }

// Units are 96 to the inch: 264 of them are 69.85 mm, the column all the bands share inside the
// 340-unit page.
const double kLargura = 264;
// The key barcode's room: its 297 modules (quiet zones included) at 0.254 mm, 285 units, and a little
// more. It may start up to 12 units left of the bands, the room's slack and the quiet zone of 10
// modules (9.6 units) before the first bar.
const double kLarguraBarras = 290;
const double kSilencioBarras = 12;

// Sizes are designed as character heights in pixels; the layer takes points.
TControle& Texto(TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double px,
                 bool negrito = false, TAlinhamento a = TAlinhamento::Esquerda, TTipoControle tipo = TTipoControle::Rotulo)
{
    TControle& c = controlesdfe::Texto(b, QStringLiteral("Times New Roman"), nome, x, y, w, texto, px, negrito, a);
    c.tipo = tipo;
    // Only memos are allowed to grow; texts of unforeseen length, such as addresses and
    // descriptions, are therefore passed as memos by the callers.
    c.cresce = tipo == TTipoControle::Memo;
    return c;
}

// No code here is shared with Cancelamento, and 100 is in neither list, so a protocol code falls
// into one group at most; TextoStatus and DescricaoProtocolo rely on that.
bool Denegada(int cStat)
{
    return cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302 || cStat == 303;
}

bool Cancelamento(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

// Street, number (left out when "0"), complement and district, then "city/ UF".
QString Endereco(const TEndereco& e)
{
    // Street "Rua A", number "10", no complement, district "Centro", city "Campinas" and state
    // "SP" give "Rua A, 10, Centro, Campinas/ SP"; with number "0" the text goes straight from the
    // street to the district.
    QString t = e.xLgr;
    if (e.nro != QLatin1String("0"))
        t += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        t += QStringLiteral(", ") + e.xCpl;
    if (!e.xBairro.isEmpty())
        t += QStringLiteral(", ") + e.xBairro;
    return t + QStringLiteral(", ") + e.xMun + QStringLiteral("/ ") + e.UF;
}

}  // namespace

TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado()
{
    // At 96 units to the inch, 340 units are 90 mm and the 280 mm of height become about 1058
    // units; with the unlimited height set below, a long note isn't held to that figure.
    largura = 340;
    altura = 280 * 96 / 25.4;
    alturaIlimitada = true;
    // There is one master record, the note itself: record 1 is accepted and record 2 ends the run.
    // The items are counted apart, by the sub-detail's callback in MontarItens.
    registro = [](int r) { return r <= 1; };
    // The callback keeps this object's address, so the form must not be copied or moved while the
    // callback can still run.
    antesDeImprimir = [this](plat::TFormularioRelatorio&) { RLNFeBeforePrint(); };
}

void TfrlDANFeRLSimplificado::ProtocoloNFE(const QString& sProtocolo)
{
    // The text goes into the component's options and not into the form, so it stays there for
    // later prints with the same component. MontarChave reads it while the bands are built, so it
    // has to be set before the print starts. Without a component the call does nothing.
    if (fpDANFe)
        fpDANFe->Protocolo = sProtocolo;
}

QString TfrlDANFeRLSimplificado::TextoStatus(const TNFe& n, bool cancelada)
{
    // Each test overwrites the result of the one before, so their order is the priority. A
    // homologation note with code 100 keeps its notice; with code 101 it reads "NF-e CANCELADA";
    // with code 101 and emission teFSDA it ends up with the contingency notice.
    QString t;
    if (n.Ide.tpAmb == taHomologacao)
        t = S("HOMOLOGAÇÃO - SEM VALOR FISCAL");
    const int c = n.procNFe.cStat;
    // The cancelada flag is looked at only when there is a protocol code. With code 100 and the
    // flag set, the note shows as cancelled, since the last test in this block leaves code 100
    // alone.
    if (c > 0) {
        if (cancelada || Cancelamento(c))
            t = QStringLiteral("NF-e CANCELADA");
        if (Denegada(c))
            t = QStringLiteral("NF-e DENEGADA");
        if (c != 100 && !Cancelamento(c) && !Denegada(c))
            t = n.procNFe.xMotivo;
    }
    if (n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA)
        t = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    return t;
}

QString TfrlDANFeRLSimplificado::DescricaoProtocolo(const TNFe& n)
{
    // Only these two emission types get a caption chosen by the protocol code.
    if (n.Ide.tpEmis == teNormal || n.Ide.tpEmis == teSCAN) {
        const int c = n.procNFe.cStat;
        if (c == 100)
            return S("Protocolo de Autorização");
        if (Cancelamento(c))
            return S("Protocolo de Homologação de Cancelamento");
        if (Denegada(c))
            return S("Protocolo de Denegação de Uso");
    }
    // Reached by the other emission types and by codes outside the three groups, such as 0 on a
    // note that has no protocol yet.
    return S("Protocolo de Autorização:");
}

void TfrlDANFeRLSimplificado::RLNFeBeforePrint()
{
    // The event belongs to each print, so the bands of an earlier run must go first or the note's
    // contents would be there twice.
    bandas.clear();
    fundoPagina.clear();
    const TNFe& n = *fpNFe;
    // 1.
    titulo = QStringLiteral("NF-e: ") + NumeroFormatado(n.Ide.nNF);
    // The margins are settled before any band because MontarChave works out the barcode's place
    // from margemEsquerda.
    TDFeReportFortes::AjustarMargem(*this, *fpDANFe);

    MontarChave();
    MontarEmitente();
    MontarDadosGerais();
    MontarDestinatario();
    MontarItens();
    MontarTotais();
    MontarFatura();
    {
        TBandaControles& t = NovaBanda(*this, QStringLiteral("rlb06b_Tributos"), TTipoBandaControles::Resumo, 16);
        const plat::Decimal vNF = n.Total.ICMSTot.vNF;
        const plat::Decimal trib = n.Total.ICMSTot.vTotTrib;
        // A note of zero value gets 0 instead of a division by zero. Multiplying by 100 before
        // dividing keeps the two decimals on the percentage itself: taxes of 1.00 on 3.00 give
        // 33.33, while dividing first would round to 0.33 and give 33.00.
        const plat::Decimal pct = vNF.ehZero() ? plat::Decimal(0) : (trib * plat::Decimal(100)).dividido(vNF, 2, plat::Decimal::Arredondamento::MeioParaCima);
        Texto(t, QStringLiteral("rllTributos"), 0, 2, kLargura,
              QStringLiteral("Valor aprox. dos tributos: ") + FormatarNumeroBrasil(trib, 2) + QLatin1Char('(') +
                  FormatarNumeroBrasil(pct, 2) + QStringLiteral("%)(Fonte: IBPT)"),
              11, false, TAlinhamento::Esquerda, TTipoControle::Memo);
    }
    {
        TBandaControles& r = NovaBanda(*this, QStringLiteral("rlb05c_Lin_Itens"), TTipoBandaControles::RodapePagina, 3);
        r.adicionar(TControle::Linha(QStringLiteral("rliLinhaRodape"), 0, 1, kLargura, 1));
    }
}

void TfrlDANFeRLSimplificado::MontarChave()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb01_Chave"), TTipoBandaControles::Titulo, 120);
    Texto(b, QStringLiteral("rllTitulo"), 0, 0, kLargura, QStringLiteral("DANFE Simplificado da NF-e"), 13, true, TAlinhamento::Centro);
    // At a scanner's module the key's barcode takes some 75 mm with its quiet zones, more than the
    // bands' 70: its room is centred on them and runs into the left margin by up to a quiet zone (the
    // bars stay on the printable width), moving right where the margin is narrower.
    const double margem = margemEsquerda * 96 / 25.4;
    // The centred place would be (264 - 290) / 2 = -13, but the second term is never below -12, so
    // with these widths it decides. A left margin of 5 mm is 18.9 units and gives -12; one of 2 mm
    // is 7.56 units and gives -7.56, which keeps the barcode's room on the page.
    const double x = qMax((kLargura - kLarguraBarras) / 2, -qMin(margem, kSilencioBarras));
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarras"), x, 18, kLarguraBarras, 36, SoDigitos(n.infNFe.ID)));
    Texto(b, QStringLiteral("rllChaveAcesso"), 0, 58, kLargura, QStringLiteral("CHAVE DE ACESSO"), 13, true, TAlinhamento::Centro);
    TControle& chave = Texto(b, QStringLiteral("rllChave"), 0, 74, kLargura, FormatarChaveAcesso(n.infNFe.ID), 9, false, TAlinhamento::Centro);
    // A protocol text set in the component wins; otherwise the note's own number and receipt time
    // are joined. The caption above it still follows the note's code in both cases.
    QString protocolo = d.Protocolo;
    if (protocolo.isEmpty())
        protocolo = n.procNFe.nProt + QLatin1Char(' ') + DataHora(n.procNFe.dhRecbto);
    Texto(b, QStringLiteral("rllProtocoloDescricao"), 0, chave.base() + 3, kLargura, DescricaoProtocolo(n), 13, false, TAlinhamento::Centro);
    TControle& p = Texto(b, QStringLiteral("rllProtocolo"), 0, chave.base() + 19, kLargura, protocolo, 13, false, TAlinhamento::Centro);
    // The 120 units given at creation are only a start: the band is made to end 4 units below the
    // protocol line.
    b.altura = p.base() + 4;
}

void TfrlDANFeRLSimplificado::MontarEmitente()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb02_Emitente"), TTipoBandaControles::Titulo, 80);
    TControle logo = TControle::Quadro(QStringLiteral("rliLogo"), 0, 2, 74, 74);
    logo.tipo = TTipoControle::Imagem;
    logo.modo = plat::TModoImagem::Ajustar;
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo.imagem, d.Logo);
    const QStringList linhas{d.ManterNomeImpresso(n.Emit.xNome, n.Emit.xFant), Endereco(n.Emit.EnderEmit),
                             QStringLiteral("CNPJ: ") + FormatarCNPJouCPF(n.Emit.CNPJCPF) + QStringLiteral(" IE: ") + n.Emit.IE};
    // The usual place of the issuer's memo: right of the 74-unit logo with a gap of 4, level with
    // the logo's top. The branches below move it when the logo is expanded or absent.
    double x = 78, y = 2;
    // An expanded logo needs an image that really loaded; the option alone falls through to the
    // next branch and the memo takes the full width at the top.
    if (comLogo && d.ExpandeLogoMarca) {
        // At 284 units the expanded logo is wider than the 264 of the band, so it starts at -10
        // and overhangs 10 units on each side. It ends at 2 + 108 = 110, and the memo goes below
        // it at 112.
        logo.x = (kLargura - 284) / 2;
        logo.largura = 284;
        logo.altura = 108;
        logo.modo = plat::TModoImagem::Esticar;
        b.altura = 188;
        x = 0;
        y = 112;
    } else if (!comLogo) {
        // The memo starts where the logo would be.
        x = 0;
    }
    // The logo control is added even without an image, and is then just hidden.
    logo.visivel = comLogo;
    b.adicionar(logo);
    Texto(b, QStringLiteral("rlmEmitente"), x, y, kLargura - x, linhas.join(QLatin1Char('\n')), 11, false, TAlinhamento::Esquerda,
          TTipoControle::Memo);
}

void TfrlDANFeRLSimplificado::MontarDadosGerais()
{
    const TNFe& n = *fpNFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb03_DadosGerais"), TTipoBandaControles::CabecalhoColunas, 64);
    // The same two emission types make TextoStatus return the contingency notice, so this heading
    // and the status line must be changed together.
    const bool contingencia = n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA;
    Texto(b, QStringLiteral("rllTipoEmissao"), 0, 0, kLargura, contingencia ? QStringLiteral("CONTINGENCIA FS-DA") : S("EMISSÃO NORMAL"),
          16, true, TAlinhamento::Centro);
    b.adicionar(TControle::Quadro(QStringLiteral("rliEntradaSaida"), 4, 22, 16, 14));
    Texto(b, QStringLiteral("rllEntradaSaida"), 4, 23, 16, TipoNFeToStr(n.Ide.tpNF), 9, true, TAlinhamento::Centro);
    Texto(b, QStringLiteral("rllTipoNF"), 24, 24, kLargura - 24, S("0 - ENTRADA / 1 - SAÍDA"), 9);
    // The series is filled with zeros to three digits, so 1 prints as 001; a longer one is not
    // cut.
    Texto(b, QStringLiteral("rllNumero"), 0, 38, kLargura,
          S("Número: ") + NumeroFormatado(n.Ide.nNF) + S(" - Série: ") + QString::number(n.Ide.serie).rightJustified(3, QLatin1Char('0')), 13);
    Texto(b, QStringLiteral("rllEmissao"), 0, 51, kLargura, S("Emissão: ") + DataHora(n.Ide.dEmi), 13);
}

void TfrlDANFeRLSimplificado::MontarDestinatario()
{
    const TNFe& n = *fpNFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb04_Destinatario"), TTipoBandaControles::CabecalhoColunas, 60);
    b.adicionar(TControle::Linha(QStringLiteral("rliDestinatario"), 0, 1, kLargura, 1));
    Texto(b, QStringLiteral("rllDestinatario"), 0, 3, kLargura, S("DESTINATÁRIO"), 13, true, TAlinhamento::Centro);
    const QString status = TextoStatus(n, fpDANFe->Cancelada);
    TControle& st = Texto(b, QStringLiteral("rllMsgTipoEmissao"), 0, 18, kLargura, status, 13, true, TAlinhamento::Centro,
                          TTipoControle::Memo);
    // The status control is in the band even when its text is empty; hidden, it gives up its place
    // and the recipient's memo moves up to 18.
    st.visivel = !status.isEmpty();
    const QStringList linhas{n.Dest.xNome, Endereco(n.Dest.EnderDest),
                             QStringLiteral("CPF/CNPJ: ") + FormatarCNPJouCPF(n.Dest.CNPJCPF) + QStringLiteral(" IE: ") + n.Dest.IE};
    Texto(b, QStringLiteral("rlmDestinatario"), 0, st.visivel ? st.base() + 2 : 18, kLargura, linhas.join(QLatin1Char('\n')), 11, false,
          TAlinhamento::Esquerda, TTipoControle::Memo);
    // Room for the three recipient lines at 14 units each and 2 more below. Without a status line
    // that is 18 + 42 + 2 = 62 units.
    b.altura = (st.visivel ? st.base() + 2 : 18) + 14 * 3 + 2;
}

void TfrlDANFeRLSimplificado::MontarItens()
{
    const TNFe& n = *fpNFe;
    TBandaControles& c = NovaBanda(*this, QStringLiteral("rlb05a_Cab_Itens"), TTipoBandaControles::CabecalhoColunas, 30);
    c.adicionar(TControle::Linha(QStringLiteral("rliCabItens1"), 0, 1, kLargura, 1));
    Texto(c, QStringLiteral("rllCabItem"), 0, 3, 24, QStringLiteral("Item"), 11, true);
    Texto(c, QStringLiteral("rllCabCodigo"), 26, 3, 60, QStringLiteral("Codigo"), 11, true);
    Texto(c, QStringLiteral("rllCabDescricao"), 88, 3, kLargura - 88, S("Descrição do Produto"), 11, true);
    Texto(c, QStringLiteral("rllCabCfop"), 0, 15, 26, QStringLiteral("Cfop"), 11, true);
    // The tax code's caption follows the issuer's regime from the first page on.
    Texto(c, QStringLiteral("rllCabCst"), 28, 15, 30, n.Emit.CRT == crtSimplesNacional ? QStringLiteral("Csosn") : QStringLiteral("Cst"), 11,
          true);
    Texto(c, QStringLiteral("rllCabQtd"), 60, 15, 46, QStringLiteral("Qtd"), 11, true, TAlinhamento::Direita);
    Texto(c, QStringLiteral("rllCabUnd"), 110, 15, 26, QStringLiteral("Und"), 11, true);
    Texto(c, QStringLiteral("rllCabVUnit"), 138, 15, 62, QStringLiteral("V.Unit. (R$)"), 11, true, TAlinhamento::Direita);
    Texto(c, QStringLiteral("rllCabVItem"), 202, 15, 62, QStringLiteral("V.Item (R$)"), 11, true, TAlinhamento::Direita);
    c.adicionar(TControle::Linha(QStringLiteral("rliCabItens2"), 0, 29, kLargura, 29));

    // The sub-detail prints nothing itself, hence the height of 0; it only repeats the band placed
    // in bandasSub.
    TBandaControles& sub = NovaBanda(*this, QStringLiteral("subItens"), TTipoBandaControles::SubDetalhe, 0);
    // Records count from 1 and FNumItem from 0. With three items, records 1 to 3 are accepted with
    // FNumItem 0 to 2; record 4 is refused but has already set FNumItem to 3, so the index is
    // valid only after an accepted record.
    sub.registroSub = [this](int r) {
        FNumItem = r - 1;
        return r <= fpNFe->Det.Count();
    };
    // The template is a local that is copied into bandasSub at the end, so its controls and its
    // event must be complete before that assignment; later changes to this variable would not
    // reach the report.
    TBandaControles itens;
    itens.nome = QStringLiteral("rlbItens");
    itens.altura = 30;
    Texto(itens, QStringLiteral("rllItem"), 0, 1, 24, QString(), 11);
    Texto(itens, QStringLiteral("rllCodigo"), 26, 1, 60, QString(), 11);
    Texto(itens, QStringLiteral("rlmDescricao"), 88, 1, kLargura - 88, QString(), 11, false, TAlinhamento::Esquerda, TTipoControle::Memo);
    // The second row's places and widths repeat those of the caption band above, column by column;
    // moving a column means changing both. The names are the ones PreencherItem looks up.
    for (const auto& [nome, x, w, a] : std::initializer_list<std::tuple<const char*, double, double, TAlinhamento>>{
             {"rllCfop", 0, 26, TAlinhamento::Esquerda},
             {"rllCst", 28, 30, TAlinhamento::Esquerda},
             {"rllQtd", 60, 46, TAlinhamento::Direita},
             {"rllUnd", 110, 26, TAlinhamento::Esquerda},
             {"rllVUnit", 138, 62, TAlinhamento::Direita},
             {"rllVItem", 202, 62, TAlinhamento::Direita}})
        Texto(itens, QString::fromLatin1(nome), x, 15, w, QString(), 11, false, a);
    TControle regua = TControle::Linha(QStringLiteral("rliItem"), 0, 29, kLargura, 29);
    itens.adicionar(regua);
    // The event fills the band it is handed, not the template captured at build time.
    itens.antesDeImprimir = [this](TBandaControles& b, plat::TEstadoImpressao&, bool&) { PreencherItem(b); };
    sub.bandasSub = {itens};
}

void TfrlDANFeRLSimplificado::PreencherItem(TBandaControles& b)
{
    const TNFe& n = *fpNFe;
    const TVOZaNFeDANFeRL& d = *fpDANFe;
    // FNumItem was set by the sub-detail's callback for this record. The controls below are found
    // by name and used without a check, so renaming one in MontarItens means renaming it here too.
    const TDetCollectionItem& item = *n.Det.Items(FNumItem);
    const TProd& p = item.Prod;
    b.controle(QStringLiteral("rllItem"))->texto = QString::number(FNumItem + 1).rightJustified(3, QLatin1Char('0'));
    b.controle(QStringLiteral("rllCodigo"))->texto = d.ManterCodigo(p.cEAN, p.cProd);
    QString descricao = p.xProd;
    if (!item.infAdProd.isEmpty())
        descricao += QStringLiteral("\n\nInfAd: ") + item.infAdProd;
    TControle& desc = *b.controle(QStringLiteral("rlmDescricao"));
    desc.texto = descricao;
    const TICMS& icms = item.Imposto.ICMS;
    b.controle(QStringLiteral("rllCfop"))->texto = p.CFOP;
    // The origin is put in front of the tax code, so an origin "0" with code "60" prints as "060".
    // The choice between the two codes is the same test that picks the column's caption.
    b.controle(QStringLiteral("rllCst"))->texto =
        OrigemMercadoriaToStr(icms.orig) + (n.Emit.CRT == crtSimplesNacional ? CSOSNIcmsToStr(icms.CSOSN) : CSTIcmsToStr(icms.CST));
    b.controle(QStringLiteral("rllQtd"))->texto = d.FormatarQuantidade(p.qCom, true);
    b.controle(QStringLiteral("rllUnd"))->texto = p.uCom;
    b.controle(QStringLiteral("rllVUnit"))->texto = d.FormatarValorUnitario(p.vUnCom);
    b.controle(QStringLiteral("rllVItem"))->texto = FormatarNumeroBrasil(p.vProd, 2);
    // The second row and the rule go under however many lines the description takes.
    const double extra = (plat::LinhasMemo(desc) - 1) * plat::AlturaLinhaUnidades(desc);
    // The places are computed from the base each time, never added to the current one, so a shift
    // from an earlier item can't pile up.
    for (const char* nome : {"rllCfop", "rllCst", "rllQtd", "rllUnd", "rllVUnit", "rllVItem"})
        b.controle(QString::fromLatin1(nome))->y = 15 + extra;
    TControle& regua = *b.controle(QStringLiteral("rliItem"));
    regua.y = 29 + extra;
    b.altura = 30;
}

void TfrlDANFeRLSimplificado::MontarTotais()
{
    const TNFe& n = *fpNFe;
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb06a_Totais"), TTipoBandaControles::Resumo, 34);
    // This counts the note's item lines, not the quantities sold: one line of 10 units counts as
    // 1.
    Texto(b, QStringLiteral("rlmQtdeItens"), 0, 2, kLargura / 2, QStringLiteral("Qtde Total de Itens\n") + QString::number(n.Det.Count()), 13,
          true, TAlinhamento::Esquerda, TTipoControle::Memo);
    Texto(b, QStringLiteral("rlmValorTotal"), kLargura / 2, 2, kLargura / 2,
          QStringLiteral("Valor Total\n") + FormatarNumeroBrasil(n.Total.ICMSTot.vNF, 2), 13, true, TAlinhamento::Direita, TTipoControle::Memo);
}

void TfrlDANFeRLSimplificado::MontarFatura()
{
    const TNFe& n = *fpNFe;
    const TVOZaNFeDANFeRL& d = *fpDANFe;
    // 2. The invoice line.
    {
        TBandaControles& b = NovaBanda(*this, QStringLiteral("rlbFaturaReal"), TTipoBandaControles::Resumo, 36);
        // The title was sized as 8 points; dividing by 0.75 turns that into the 10.67 pixels the
        // function takes.
        TControle& t = Texto(b, QStringLiteral("rllFatura"), 0, 2, kLargura, QStringLiteral("FATURA"), 8 / 0.75, true);
        t.familia = QStringLiteral("Arial");
        const TFat& fat = n.Cobr.Fat;
        const bool comFatura = !fat.nFat.isEmpty();
        QString pagamento;
        bool visivel = d.ExibeCampoFatura;
        // From layout 4.0 on the payment indicator isn't read, and the band shows only with an
        // invoice number. In older layouts cash and term payments show without one, while the
        // remaining case still needs it.
        if (n.infNFe.Versao() >= 4.0) {
            pagamento = QStringLiteral("Fatura");
            visivel = visivel && comFatura;
        } else {
            switch (n.Ide.indPag) {
            case ipVista: pagamento = QStringLiteral("PAGAMENTO A VISTA"); break;
            case ipPrazo: pagamento = QStringLiteral("PAGAMENTO A PRAZO"); break;
            default:
                pagamento = QStringLiteral("OUTROS");
                visivel = visivel && comFatura;
                break;
            }
        }
        // The five widths add up to the full 264 units, and the running sum places the columns at
        // 0, 70, 128, 174 and 218. This array and the three below are read with one index, so
        // their order must match.
        const double ws[] = {70, 58, 46, 44, 46};
        const QString legendas[] = {QStringLiteral("PAGAMENTO"), comFatura ? S("NÚMERO") : QString(), comFatura ? QStringLiteral("Valor") : QString(),
                                    QStringLiteral("Desconto"), comFatura ? QStringLiteral("Valor Liquido") : QString()};
        const QString valores[] = {pagamento, comFatura ? fat.nFat : QString(), comFatura ? FormatarNumeroBrasil(fat.vOrig, 2) : QString(),
                                   comFatura ? FormatarNumeroBrasil(fat.vDesc, 2) : QString(),
                                   comFatura ? FormatarNumeroBrasil(fat.vLiq, 2) : QString()};
        const char* nomes[] = {"rllPagamento", "rllNumero", "rllValorOriginal", "rllValorDesconto", "rllValorLiquido"};
        double x = 0;
        for (int i = 0; i < 5; ++i) {
            Texto(b, QString::fromLatin1(nomes[i]) + QStringLiteral("_Legenda"), x, 14, ws[i], legendas[i], 7);
            Texto(b, QString::fromLatin1(nomes[i]), x, 24, ws[i], valores[i], 7, true);
            x += ws[i];
        }
        // The controls are built in either case; the option and the rules above only decide
        // whether the band shows.
        b.visivel = visivel;
    }
    // 3. The instalments: the first 15.
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlbFatura"), TTipoBandaControles::Resumo, 22);
    TControle& t = Texto(b, QStringLiteral("rllDuplicatas"), 0, 2, kLargura, QStringLiteral("DUPLICATAS"), 8 / 0.75, true);
    t.familia = QStringLiteral("Arial");
    Texto(b, QStringLiteral("rllCabNumDup"), 0, 14, 110, S("Nº DUPLICATA"), 7);
    Texto(b, QStringLiteral("rllCabVenc"), 110, 14, 70, QStringLiteral("VENC."), 7);
    Texto(b, QStringLiteral("rllCabValor"), 180, 14, 84, QStringLiteral("VALOR"), 7, false, TAlinhamento::Direita);
    // Instalments after the fifteenth are left out without a mark on the paper. The
    // ExibeCampoFatura option has no say over this band, which depends on the count alone.
    const int linhas = qMin(n.Cobr.Dup.Count(), 15);
    for (int i = 0; i < linhas; ++i) {
        const TDupCollectionItem& dup = *n.Cobr.Dup.Items(i);
        // Rows are 11 units apart from 24 on: three instalments stand at 24, 35 and 46, and the
        // band becomes 24 + 33 + 2 = 59 units high.
        const double y = 24 + 11 * i;
        Texto(b, QStringLiteral("rllNumDup%1").arg(i + 1), 0, y, 110, dup.nDup, 7);
        // An instalment without a valid due date leaves its cell blank.
        Texto(b, QStringLiteral("rllVenc%1").arg(i + 1), 110, y, 70,
              dup.dVenc.isValid() ? dup.dVenc.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(), 7);
        Texto(b, QStringLiteral("rllValor%1").arg(i + 1), 180, y, 84, FormatarNumeroBrasil(dup.vDup, 2), 7, false, TAlinhamento::Direita);
    }
    b.altura = 24 + 11 * linhas + 2;
    b.visivel = linhas > 0;
}
