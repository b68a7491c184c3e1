/*
 * Turns one NFC-e into a report for a paper roll and prints it or saves it as PDF. Executar
 * chooses between the sale and the cancellation receipt; both start from NovoRelatorio and append
 * bands to r.detalhe, so the order of the appends is the order on paper. The sale receipt is split
 * into section methods that work on the same report, while the cancellation is built in one go.
 * The document's data comes from m_nfe and the layout choices from m_owner. The local helpers turn
 * pixels and report units into the points and millimetres the report layer takes.
 */
#include "VOZaNFeDANFCeFortesFr.h"

#include "DFeReportFortes.h"

#include <VOZaDFeUtil.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <ImpressaoRelatorio.h>
#include <RelatorioPdf.h>

#include <QColor>
#include <QFileInfo>
#include <cmath>

using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;
using plat::TRelatorio;

namespace {

// The proportional face of the receipts; the item lines use the fixed-width one of FonteLinhaItem.
const QString kFonte = QStringLiteral("Liberation Sans");
// Pixels per millimetre at 96 dpi, as the paper width is worked out from the roll's width.
constexpr double kPixelsPorMm = 3.7795275590551181103;
// Side indents in report units. Code that fits text to the roll must take the indent off twice,
// once for each side.
constexpr double kRecuoVenda = 8;
constexpr double kRecuoCancelamento = 4;
// The side panel is 8 units wider than the code, which leaves 4 units on either side of the
// centred image.
constexpr double kLarguraPainelQR = 144;
constexpr double kLadoQR = 136;

double mm(double unidades)
{
    return UnidadesParaMm(unidades);
}

// Font sizes of the form are pixels at 96 dpi; the report layer takes points.
double pontos(double pixels)
{
    // At 96 dpi a pixel is three quarters of a point: the usual 9 pixels become 6.75 points, and
    // 15 become 11.25.
    return pixels * 72.0 / 96.0;
}

QString Zeros(qint64 numero, int digitos)
{
    // Pads but does not cut: 7 with three digits gives "007", while 1234 stays "1234".
    return QString::number(numero).rightJustified(digitos, QLatin1Char('0'));
}

QString Dinheiro(const plat::Decimal& valor)
{
    return FormatarNumeroBrasil(valor, 2);
}

// The carriage returns the receipt texts break lines with.
QString Linhas(QString texto)
{
    // The pair must be replaced before the single carriage return; the other way round, "\r\n"
    // would turn into two line breaks.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

TCelula Espaco(double unidades)
{
    // A blank cell of fixed width. The tiny font keeps the empty text from setting the height of
    // the band it stands in.
    TCelula c = TCelula::Literal(QString(), mm(unidades));
    c.tamanhoFonte = 1;
    c.quebrar = false;
    return c;
}

TCelula Texto(const QString& texto, TAlinhamento alinhamento = TAlinhamento::Centro, double pixels = 9,
              bool negrito = false)
{
    // Unlike Espaco, the cell gets 0 as its width. Line breaks are normalised here, so callers may
    // pass note texts as they are.
    TCelula c = TCelula::Literal(Linhas(texto), 0, alinhamento);
    c.tamanhoFonte = pontos(pixels);
    c.negrito = negrito;
    return c;
}

TCelula DaFonte(const QString& texto, const QFont& fonte, TAlinhamento alinhamento)
{
    TCelula c = TCelula::Literal(Linhas(texto), 0, alinhamento);
    c.familiaFonte = fonte.family();
    // The font has to be sized in points: Qt returns -1 from pointSizeF for a font sized in
    // pixels.
    c.tamanhoFonte = fonte.pointSizeF();
    c.negrito = fonte.bold();
    c.italico = fonte.italic();
    return c;
}

// A band of cells between blanks of `recuo` units at both sides.
TBanda Banda(const QList<TCelula>& celulas, double recuo)
{
    TBanda b;
    b.espacamento = 0.1;
    // An indent of 0 adds no blank cells at all, which lets the item lines use the whole band.
    if (recuo > 0)
        b.celulas.append(Espaco(recuo));
    b.celulas.append(celulas);
    if (recuo > 0)
        b.celulas.append(Espaco(recuo));
    return b;
}

TBanda Linha(const TCelula& celula, double recuo)
{
    return Banda({celula}, recuo);
}

// A caption on the left and its value flush right.
TBanda Par(const QString& legenda, const QString& valor, double recuo, bool negrito = false)
{
    return Banda({Texto(legenda, TAlinhamento::Esquerda, 9, negrito), Texto(valor, TAlinhamento::Direita, 9, negrito)},
                 recuo);
}

TBanda Vazio(double unidades)
{
    // A spacer without cells: its height comes from alturaMinima alone, with the band's own
    // spacing switched off.
    TBanda b;
    b.espacamento = 0;
    b.alturaMinima = mm(unidades);
    return b;
}

TBanda Regra()
{
    return TBanda::Linha();
}

}  // namespace

TVOZaNFeDANFCeFortesFr::TVOZaNFeDANFCeFortesFr(TVOZaNFeDANFCeFortes& owner, const TNFe& nfe)
    : m_owner(owner), m_nfe(nfe)
{
}

TVOZaNFe* TVOZaNFeDANFCeFortesFr::Componente() const
{
    return m_owner.VOZaNFe();
}

QString TVOZaNFeDANFCeFortesFr::ChaveDigitos() const
{
    // The Id of an NF-e has letters in front of the access key, so only its digits are kept.
    return SoDigitos(m_nfe.infNFe.ID);
}

QString TVOZaNFeDANFCeFortesFr::TituloTrabalho(bool cancelamento) const
{
    // A name set by the caller wins and is used unchanged for both receipts. Otherwise the access
    // key forms the title, and "-cancelado" keeps the two receipts of one note apart.
    if (!m_owner.NomeDocumento().isEmpty())
        return m_owner.NomeDocumento();
    return ChaveDigitos() + (cancelamento ? QStringLiteral("-cancelado") : QString()) + QStringLiteral("-nfe.xml");
}

plat::TPaginaRelatorio TVOZaNFeDANFCeFortesFr::Pagina() const
{
    // LarguraBobina is in units and the page in millimetres, rounded to a whole number: 302 units
    // are 79.9 mm and give an 80 mm roll. The height is 0 because a roll has no fixed length.
    plat::TPaginaRelatorio p = plat::TPaginaRelatorio::Bobina(std::round(m_owner.LarguraBobina / kPixelsPorMm), 0);
    return p;
}

double TVOZaNFeDANFCeFortesFr::LarguraBanda() const
{
    // Must round the same way as Pagina, or fitted text would be measured against another width
    // than the paper's. Margins are taken off in millimetres before going back to units: an 80 mm
    // roll with two margins of 5 leaves 70 mm, about 264.6 units.
    return (std::round(m_owner.LarguraBobina / kPixelsPorMm) - m_owner.MargemEsquerda - m_owner.MargemDireita) * kPixelsPorMm;
}

TRelatorio TVOZaNFeDANFCeFortesFr::NovoRelatorio(bool cancelamento) const
{
    TRelatorio r;
    r.nome = TituloTrabalho(cancelamento);
    r.criador = QStringLiteral("Projeto VOZa");
    r.familiaFonte = kFonte;
    r.tamanhoFonte = pontos(9);
    r.pagina = Pagina();
    // Comes after the page is assigned, because that assignment replaces the whole page setup.
    TDFeReportFortes::AjustarMargem(r, m_owner);
    // One record: every band prints once, in order.
    r.adicionar({});
    return r;
}

bool TVOZaNFeDANFCeFortesFr::Homologacao() const
{
    return m_nfe.Ide.tpAmb == taHomologacao;
}

bool TVOZaNFeDANFCeFortesFr::Contingencia() const
{
    // Every emission type other than the normal one counts as contingency.
    return m_nfe.Ide.tpEmis != teNormal;
}

bool TVOZaNFeDANFCeFortesFr::SemProtocolo() const
{
    // A protocol made of blanks counts as missing.
    return m_nfe.procNFe.nProt.trimmed().isEmpty();
}

QString TVOZaNFeDANFCeFortesFr::DataHora(const QDateTime& momento) const
{
    return momento.isValid() ? momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString TVOZaNFeDANFCeFortesFr::LinhaEndereco() const
{
    // Each part brings its own separator and is skipped together with it when empty, so no stray
    // commas or dashes remain. Street "Rua A", number "10", no complement, district "Centro", town
    // "Recife" and state "PE" give "Rua A, 10 Centro - Recife - PE".
    const TEndereco& e = m_nfe.Emit.EnderEmit;
    QString s = e.xLgr;
    if (!e.nro.isEmpty())
        s += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        s += QLatin1Char(' ') + e.xCpl;
    if (!e.xBairro.isEmpty())
        s += QLatin1Char(' ') + e.xBairro;
    if (!e.xMun.isEmpty())
        s += QStringLiteral(" - ") + e.xMun;
    if (!e.UF.isEmpty())
        s += QStringLiteral(" - ") + e.UF;
    if (e.CEP > 0)
        s += QLatin1Char(' ') + FormatarCEPInteiro(e.CEP);
    if (!e.fone.isEmpty())
        s += QStringLiteral(" Fone: ") + FormatarFone(e.fone);
    if (!m_nfe.Emit.IE.isEmpty())
        s += QStringLiteral(" I.E.: ") + FormatarIE(m_nfe.Emit.IE, e.UF);
    return s;
}

QString TVOZaNFeDANFCeFortesFr::LinhaEnderecoConsumidor() const
{
    // The five parts are joined even when empty, so a missing address comes out as four spaces and
    // not as an empty string. Callers therefore trim the result before testing it.
    const auto& e = m_nfe.Dest.EnderDest;
    return QStringList{e.xLgr.trimmed(), e.nro.trimmed(), e.xCpl.trimmed(), e.xBairro.trimmed(), e.xMun.trimmed()}.join(
        QLatin1Char(' '));
}

QString TVOZaNFeDANFCeFortesFr::IdentificacaoConsumidor(bool cancelamento) const
{
    const TDest& d = m_nfe.Dest;
    // With neither document the consumer is anonymous. When both are filled in, the foreign id
    // wins.
    if (d.idEstrangeiro.isEmpty() && d.CNPJCPF.isEmpty())
        return QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    if (!d.idEstrangeiro.isEmpty())
        return (cancelamento ? QStringLiteral("CONSUMIDOR ID Estrangeiro: ") : QStringLiteral("CONSUMIDOR Id. Estrangeiro: "))
               + d.idEstrangeiro;
    // Up to eleven characters a CPF, from twelve a CNPJ: counted on the text as it was given.
    if (d.CNPJCPF.trimmed().size() < 12)
        return QStringLiteral("CONSUMIDOR CPF: ") + FormatarCPF(d.CNPJCPF);
    return QStringLiteral("CONSUMIDOR CNPJ: ") + FormatarCNPJ(d.CNPJCPF);
}

QString TVOZaNFeDANFCeFortesFr::ConteudoQRCode() const
{
    // The text stored in the note comes first, so the printed code matches the document. It is
    // worked out through the component only when the note has none; without a component the
    // content is empty.
    const QString proprio = m_nfe.infNFeSupl.qrCode.trimmed();
    if (!proprio.isEmpty())
        return proprio;
    TVOZaNFe* c = Componente();
    if (!c)
        return QString();
    // The foreign id goes in as given, while a CPF or CNPJ is stripped of its punctuation.
    const QString destinatario =
        !m_nfe.Dest.idEstrangeiro.isEmpty() ? m_nfe.Dest.idEstrangeiro : SoDigitos(m_nfe.Dest.CNPJCPF);
    return c->GetURLQRCode(m_nfe.Ide.cUF, m_nfe.Ide.tpAmb, ChaveDigitos(), destinatario, m_nfe.Ide.dEmi,
                           m_nfe.Total.ICMSTot.vNF, m_nfe.Total.ICMSTot.vICMS, m_nfe.signature.DigestValue,
                           m_nfe.infNFe.Versao());
}

QString TVOZaNFeDANFCeFortesFr::UrlConsulta() const
{
    // Same order of sources as the QR code: the note's own address, then the component's, then
    // nothing.
    if (!m_nfe.infNFeSupl.urlChave.isEmpty())
        return m_nfe.infNFeSupl.urlChave;
    TVOZaNFe* c = Componente();
    return c ? c->GetURLConsultaNFCe(m_nfe.Ide.cUF, m_nfe.Ide.tpAmb, m_nfe.infNFe.Versao()) : QString();
}

QImage TVOZaNFeDANFCeFortesFr::ImagemQRCode() const
{
    // One bit a module: the report layer enlarges it without smoothing.
    QImage img;
    PintarQRCodeUmBit(ConteudoQRCode(), img, qrUTF8NoBOM);
    return img;
}

QString TVOZaNFeDANFCeFortesFr::LinhaTributos() const
{
    // The three shares come from the printing component, not from the note. With 3.00 federal,
    // 2.00 state and 0 municipal the separate form shows a total of 5.00 followed by each share.
    const plat::Decimal soma = m_owner.vTribFed + m_owner.vTribEst + m_owner.vTribMun;
    switch (m_owner.ImprimeTributos) {
    case trbNenhum: return QString();
    case trbSeparadamente:
        if (soma > plat::Decimal(0))
            return QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 Estadual R$ %3 "
                                  "Municipal R$ %4")
                .arg(Dinheiro(soma), Dinheiro(m_owner.vTribFed), Dinheiro(m_owner.vTribEst), Dinheiro(m_owner.vTribMun));
        // With no shares to split, the separate form falls back to the single total held in the
        // note.
        [[fallthrough]];
    case trbNormal:
        if (m_nfe.Total.ICMSTot.vTotTrib > plat::Decimal(0))
            return QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1")
                .arg(Dinheiro(m_nfe.Total.ICMSTot.vTotTrib));
        return QString();
    }
    return QString();
}

// ---- Sale receipt ---------------------------------------------------------------------------------

void TVOZaNFeDANFCeFortesFr::CabecalhoVenda(TRelatorio& r) const
{
    const TEmit& e = m_nfe.Emit;
    QImage logo;
    // The result steers the layout below: the issuer's lines are aligned left when there is a logo
    // and centred when there is none.
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo, m_owner.Logo);
    const TAlinhamento alinhamento = comLogo ? TAlinhamento::Esquerda : TAlinhamento::Centro;
    QList<TCelula> emitente;
    if (m_owner.ImprimeNomeFantasia)
        emitente << Texto(e.xFant, alinhamento, 12, true);
    emitente << Texto(QStringLiteral("CNPJ: ") + FormatarCNPJ(e.CNPJCPF) + QLatin1Char(' ') + e.xNome, alinhamento);
    emitente << Texto(LinhaEndereco(), alinhamento);

    // The logo's box; its natural size when it may grow.
    const double larguraLogo = m_owner.ExpandeLogoMarca && comLogo ? logo.width() : m_owner.TamanhoLogoWidth;
    // An expanded logo takes one unit per image pixel, so a picture of 120 by 60 is drawn at 120
    // by 60 units and not in the configured box.
    const double alturaLogo = m_owner.ExpandeLogoMarca && comLogo ? logo.height() : m_owner.TamanhoLogoHeight;
    if (comLogo && m_owner.ImprimeLogoLateral) {
        // Beside the logo, the issuer's lines must share one cell as a stack, because the cells of
        // a band stand next to each other.
        TBanda b = Banda({TCelula::Imagem(logo, mm(larguraLogo), mm(alturaLogo), TAlinhamento::Esquerda,
                                          mm(m_owner.TamanhoLogoWidth)),
                          TCelula::Pilha(emitente)},
                         kRecuoVenda);
        r.detalhe.append(b);
    } else {
        if (comLogo)
            r.detalhe.append(Linha(TCelula::Imagem(logo, mm(larguraLogo), mm(alturaLogo), TAlinhamento::Centro), kRecuoVenda));
        // Without the side layout each line becomes a band of its own, below the logo if there is
        // one.
        for (const TCelula& c : emitente)
            r.detalhe.append(Linha(c, kRecuoVenda));
    }

    r.detalhe.append(
        Linha(Texto(QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"), TAlinhamento::Centro, 7, true),
              kRecuoVenda));

    if (Contingencia() || Homologacao()) {
        QStringList aviso;
        if (Homologacao())
            aviso << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
        // Once the authority has returned a protocol, the note is no longer pending and this
        // notice goes away.
        if (Contingencia() && SemProtocolo())
            aviso << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");
        TBanda b = Linha(Texto(aviso.join(QLatin1Char('\n')), TAlinhamento::Centro, 9, true), kRecuoVenda);
        b.fundo = QColor(0xC0, 0xC0, 0xC0);
        b.espacamento = 0.5;
        r.detalhe.append(b);
    }

    // The column captions make sense only above item lines, so the summary receipt drops them.
    if (!Resumido) {
        // This font is used for measuring and has to match the 9 pixel bold of the cell below;
        // otherwise the captions would be spread for the wrong width. The bars in the text mark
        // where the captions are separated.
        QFont fonte(kFonte);
        fonte.setPointSizeF(pontos(9));
        fonte.setBold(true);
        const double largura = LarguraBanda() - 2 * kRecuoVenda;
        r.detalhe.append(Linha(Texto(TDFeReportFortes::EspacejarLegenda(
                                         QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), largura - 10, fonte),
                                     TAlinhamento::Direita, 9, true)
                                   .semQuebra(),
                               kRecuoVenda));
    }
}

void TVOZaNFeDANFCeFortesFr::Itens(TRelatorio& r) const
{
    if (Resumido)
        return;
    const QFont& fonte = m_owner.FonteLinhaItem;
    // The whole band width, with no indent taken off, since the item lines are appended with an
    // indent of 0.
    const double largura = LarguraBanda();
    for (qsizetype i = 0; i < m_nfe.Det.Count(); ++i) {
        const TProd& p = m_nfe.Det[i].Prod;
        const QString numero = Zeros(p.nItem, 3);
        const QString codigo = m_owner.ManterCodigo(p.cEAN, p.cProd);
        const QString quantidade = m_owner.FormatarQuantidade(p.qCom, false);
        const QString unidade = p.uCom.trimmed();
        const QString unitario = m_owner.FormatarValorUnitario(p.vUnCom);
        const QString total = Dinheiro(p.vProd);
        const QString descricao = p.xProd.trimmed();

        // The description cut or padded so the whole line reaches the item line less 40 units.
        auto ajustar = [&](const QString& modelo) {
            QString linha;
            // Tries longer and longer descriptions until the line is wide enough; beyond the real
            // text, leftJustified adds blanks, which pushes the values to the right. Say a
            // character takes 5 units, the rest of the line has 30 characters and the target is
            // 225 units: the loop stops at n = 15. At least 10 characters are kept, and 1000
            // bounds the search.
            for (int n = 10; n <= 1000; ++n) {
                // Each round starts again from the model, because the replacement uses up the
                // placeholder.
                linha = modelo;
                linha.replace(QStringLiteral("[DesProd]"), descricao.left(n).leftJustified(n, QLatin1Char(' ')));
                if (TDFeReportFortes::LarguraTexto(linha, fonte) >= largura - 40)
                    break;
            }
            return linha;
        };
        // The values line for the layouts that put it under the description. It is measured in the
        // item font, with 10 units kept free.
        const QString valores = TDFeReportFortes::EspacejarTextoGrafico(
            QLatin1Char('|') + quantidade + QLatin1Char('|') + unidade + QStringLiteral(" X ") + unitario + QLatin1Char('|') + total,
            largura - 10, fonte);

        // In the one-line layout the description gives way, so that code, quantity and prices stay
        // whole.
        if (m_owner.ImprimeEmUmaLinha()) {
            r.detalhe.append(Linha(DaFonte(ajustar(numero + QLatin1Char(' ') + codigo + QStringLiteral(" [DesProd] ") + quantidade
                                                   + QLatin1Char(' ') + unidade + QStringLiteral(" X ") + unitario
                                                   + QLatin1Char(' ') + total),
                                           fonte, TAlinhamento::Centro)
                                       .semQuebra(),
                                   0));
        } else {
            QString primeira;
            if (m_owner.ImprimeEmDuasLinhas()) {
                primeira = ajustar(numero + QLatin1Char(' ') + codigo + QStringLiteral(" [DesProd]"));
            } else {
                // The remaining layout keeps the full description, adds the item's extra
                // information and lets the text wrap over as many lines as it needs.
                primeira = numero + QLatin1Char(' ') + codigo + QLatin1Char(' ') + descricao;
                const QString adicional = m_owner.ManterinfAdProd(m_nfe, int(i));
                if (!adicional.trimmed().isEmpty())
                    primeira += adicional;
            }
            TCelula c = DaFonte(primeira, fonte, TAlinhamento::Esquerda);
            // The description was already fitted to the width; wrapping would break the promise of
            // two lines per item.
            if (m_owner.ImprimeEmDuasLinhas())
                c.quebrar = false;
            r.detalhe.append(Linha(c, 0));
            r.detalhe.append(Linha(DaFonte(valores, fonte, TAlinhamento::Direita).semQuebra(), 0));
        }

        if (m_owner.ImprimeDescAcrescItem) {
            // Freight, insurance and other costs are shown as one surcharge.
            const plat::Decimal acrescimo = p.vFrete + p.vSeg + p.vOutro;
            const bool comAcrescimo = acrescimo > plat::Decimal(0);
            // A row for one adjustment, set in by 11 units and at least 12 units high.
            auto linhaValor = [&](const QString& legenda, const QString& valor) {
                TBanda b = Banda({Espaco(11), Texto(legenda, TAlinhamento::Esquerda), Texto(valor, TAlinhamento::Direita)}, 0);
                b.alturaMinima = mm(12);
                return b;
            };
            // The net value is printed once, after the last adjustment. A product of 10.00 with
            // 1.00 off shows the discount and 9.00 net; with a surcharge of 2.00 as well, the net
            // waits for the branch below and reads 11.00. A surcharge alone still prints the
            // discount row, at zero.
            if (p.vDesc > plat::Decimal(0) || comAcrescimo) {
                r.detalhe.append(linhaValor(QStringLiteral("Desconto"), FormatarMascaraBrasil(p.vDesc, QStringLiteral("-,0.00"))));
                if (!comAcrescimo)
                    r.detalhe.append(linhaValor(QStringLiteral("Valor Líquido"), Dinheiro(p.vProd - p.vDesc)));
            }
            if (comAcrescimo) {
                r.detalhe.append(linhaValor(QStringLiteral("Acréscimo"), FormatarMascaraBrasil(acrescimo, QStringLiteral("+,0.00"))));
                r.detalhe.append(linhaValor(QStringLiteral("Valor Líquido"), Dinheiro(acrescimo + p.vProd - p.vDesc)));
            }
        }
    }
    r.detalhe.append(Vazio(2));
}

void TVOZaNFeDANFCeFortesFr::Totais(TRelatorio& r) const
{
    const TICMSTot& t = m_nfe.Total.ICMSTot;
    // Counts item lines, not quantities: three lines print "003" whatever was bought of each.
    r.detalhe.append(Par(QStringLiteral("QTD. TOTAL DE ITENS"), Zeros(m_nfe.Det.Count(), 3), kRecuoVenda));
    // Products plus services, before discounts and surcharges are applied.
    r.detalhe.append(Par(QStringLiteral("VALOR TOTAL R$"), Dinheiro(t.vProd + m_nfe.Total.ISSQNtot.vServ), kRecuoVenda, true));
    const plat::Decimal acrescimos = t.vFrete + t.vSeg + t.vOutro;
    if (acrescimos > plat::Decimal(0))
        r.detalhe.append(Par(QStringLiteral("Acréscimos R$"), QLatin1Char('+') + Dinheiro(acrescimos), kRecuoVenda));
    if (t.vDesc > plat::Decimal(0))
        r.detalhe.append(Par(QStringLiteral("Descontos R$"), QLatin1Char('-') + Dinheiro(t.vDesc), kRecuoVenda));
    // The amount to pay gets its own line only when an adjustment was printed above it.
    if (acrescimos > plat::Decimal(0) || t.vDesc > plat::Decimal(0))
        r.detalhe.append(Par(QStringLiteral("VALOR A PAGAR R$"), Dinheiro(t.vNF), kRecuoVenda, true));
    r.detalhe.append(Par(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Valor Pago"), kRecuoVenda, true));
    for (qsizetype i = 0; i < m_nfe.pag.Count(); ++i)
        r.detalhe.append(Par(m_owner.ManterDescricaoPagamentos(m_nfe.pag[i]), Dinheiro(m_nfe.pag[i].vPag), kRecuoVenda));
    // The change recorded in the note is preferred; when that is zero, the value set on the
    // printing component is used. No line appears if both are zero.
    const plat::Decimal troco = m_nfe.pag.vTroco.ehZero() ? m_owner.vTroco : plat::Decimal(m_nfe.pag.vTroco);
    if (troco > plat::Decimal(0))
        r.detalhe.append(Par(QStringLiteral("Troco R$"), Dinheiro(troco), kRecuoVenda));
}

void TVOZaNFeDANFCeFortesFr::Chave(TRelatorio& r, double recuo) const
{
    // Prints the consultation address; the key itself is appended by MontarVenda after this call.
    // The address starts at 13 pixels and goes through the shrinking step with the width left
    // between the indents, as it must not wrap.
    const QString url = UrlConsulta();
    QFont fonte(kFonte);
    fonte.setPointSizeF(pontos(13));
    TDFeReportFortes::DiminuirFonteSeNecessario(url, fonte, LarguraBanda() - 2 * recuo, 5);
    r.detalhe.append(Linha(DaFonte(url, fonte, TAlinhamento::Centro).semQuebra(), recuo));
}

void TVOZaNFeDANFCeFortesFr::ConsumidorEQRCode(TRelatorio& r) const
{
    const TDest& d = m_nfe.Dest;
    const bool lateral = m_owner.ImprimeQRCodeLateral;
    // The copy is named only while there is no protocol. The leading space serves the single
    // joined line; the side layout trims it off.
    const QString via = SemProtocolo()
        ? QStringLiteral(" Via ") + (m_owner.ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Empresa"))
        : QString();
    const QString numero = Zeros(m_nfe.Ide.nNF, 9);
    const QString serie = Zeros(m_nfe.Ide.serie, 3);
    const QString emissao = DataHora(m_nfe.Ide.dEmi);
    // Same test as in IdentificacaoConsumidor, so a name is not printed under the line for an
    // unidentified consumer.
    const bool identificado = !d.idEstrangeiro.isEmpty() || !d.CNPJCPF.isEmpty();
    const QString endereco = LinhaEnderecoConsumidor();

    QStringList mensagens;
    if (Homologacao())
        mensagens << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
    if (!m_nfe.procNFe.xMsg.isEmpty())
        mensagens << m_nfe.procNFe.xMsg;

    // The consumer and authorisation lines, in order, with their bold flag.
    QList<QPair<QString, bool>> linhas;
    // Collected first and placed later, because the same lines become either separate bands or a
    // stack beside the QR code.
    linhas.append({IdentificacaoConsumidor(false), true});
    if (identificado && !d.xNome.trimmed().isEmpty())
        linhas.append({d.xNome, false});
    if (!endereco.trimmed().isEmpty())
        linhas.append({endereco, false});
    // The column beside the code is narrow, so number, series, date and copy each get a line;
    // otherwise they share one.
    if (lateral) {
        linhas.append({QStringLiteral("NFC-e nº ") + numero + QLatin1Char(' '), false});
        linhas.append({QStringLiteral("Série ") + serie + QLatin1Char(' '), false});
        linhas.append({emissao, false});
        if (!via.isEmpty())
            linhas.append({via.trimmed(), false});
    } else {
        linhas.append({QStringLiteral("NFC-e nº ") + numero + QLatin1Char(' ') + QStringLiteral("Série ") + serie + QLatin1Char(' ')
                           + emissao + via,
                       false});
    }
    if (!SemProtocolo()) {
        linhas.append({QStringLiteral("Protocolo de Autorização: ") + m_nfe.procNFe.nProt, false});
        // The protocol can be there without a valid date, in which case the date line is left out.
        if (m_nfe.procNFe.dhRecbto.isValid())
            linhas.append({QStringLiteral("Data de Autorização ") + DataHora(m_nfe.procNFe.dhRecbto), false});
    }
    if (Contingencia() && SemProtocolo()) {
        linhas.append({QStringLiteral("EMITIDA EM CONTINGÊNCIA"), false});
        linhas.append({QStringLiteral("Pendente de Autorização"), false});
    }

    if (!lateral) {
        // In the side layout nothing is appended here; the lines wait for the stack at the end.
        for (const auto& [texto, negrito] : linhas)
            r.detalhe.append(Linha(Texto(texto, TAlinhamento::Centro, 9, negrito), kRecuoVenda));
    }
    // The fiscal messages: here, or beside the QR code.
    if (m_owner.Cancelada)
        r.detalhe.append(Linha(Texto(QStringLiteral("NFC-e CANCELADA"), TAlinhamento::Centro, 9, true), kRecuoVenda));
    if (!lateral && !mensagens.isEmpty())
        r.detalhe.append(Linha(Texto(mensagens.join(QLatin1Char('\n'))), kRecuoVenda));

    const QImage qr = ImagemQRCode();
    if (!lateral) {
        if (!qr.isNull())
            r.detalhe.append(Linha(TCelula::Imagem(qr, mm(kLadoQR), mm(kLadoQR), TAlinhamento::Centro), kRecuoVenda));
        // The rest of the method serves the side layout alone.
        return;
    }
    QList<TCelula> textos;
    for (const auto& [texto, negrito] : linhas)
        textos << Texto(texto, TAlinhamento::Esquerda, 8, negrito);
    // The messages go into the same stack, after the consumer lines, in the 8 pixel size used
    // beside the code.
    for (const QString& m : mensagens)
        textos << Texto(m, TAlinhamento::Esquerda, 8);
    // A 136 unit code centred in a 144 unit column, with the collected texts as one stack to its
    // right.
    r.detalhe.append(Banda({TCelula::Imagem(qr, mm(kLadoQR), mm(kLadoQR), TAlinhamento::Centro, mm(kLarguraPainelQR)),
                            TCelula::Pilha(textos)},
                           kRecuoVenda));
}

void TVOZaNFeDANFCeFortesFr::Rodape(TRelatorio& r) const
{
    QStringList obs;
    // The issuer's named observations come before the free text. Semicolons act as line breaks, so
    // "a;b" prints on two lines.
    for (qsizetype i = 0; i < m_nfe.InfAdic.obsCont.Count(); ++i) {
        const TobsContCollectionItem& o = m_nfe.InfAdic.obsCont[i];
        obs << QString(o.xCampo + QStringLiteral(": ") + o.xTexto).replace(QLatin1Char(';'), QLatin1Char('\n'));
    }
    // The text is copied before replacing, because replace edits in place and the note must stay
    // as it is.
    if (!m_nfe.InfAdic.infCpl.isEmpty())
        obs << QString(m_nfe.InfAdic.infCpl).replace(QLatin1Char(';'), QLatin1Char('\n'));
    if (!obs.isEmpty())
        r.detalhe.append(Linha(Texto(obs.join(QLatin1Char('\n')), TAlinhamento::Esquerda), kRecuoVenda));
    const QString tributos = LinhaTributos();
    if (!tributos.isEmpty())
        r.detalhe.append(Linha(Texto(tributos, TAlinhamento::Centro), kRecuoVenda));
    const QString sistema =
        m_owner.Sistema.isEmpty() ? QStringLiteral("Projeto VOZa  ") : m_owner.Sistema + QString(8, QLatin1Char(' '));
    r.detalhe.append(Linha(Texto(sistema, TAlinhamento::Direita, 8, true).comItalico(), kRecuoVenda));
    // Blank paper after the last line, in report units.
    r.detalhe.append(Vazio(m_owner.EspacoFinal));
}

TRelatorio TVOZaNFeDANFCeFortesFr::MontarVenda() const
{
    // The title depends on this flag, and with it the name of the PDF.
    TRelatorio r = NovoRelatorio(false);
    CabecalhoVenda(r);
    Itens(r);
    Totais(r);
    r.detalhe.append(Linha(Texto(QStringLiteral("Consulte pela Chave de Acesso em"), TAlinhamento::Centro, 9, true), kRecuoVenda));
    Chave(r, kRecuoVenda);
    // The notice takes the place of the access key only for a normally issued note with no status
    // yet. A contingency note also has status 0 until it is sent, but it prints its key so the
    // consumer can look it up.
    if (m_nfe.Ide.tpEmis == teNormal && m_nfe.procNFe.cStat == 0)
        r.detalhe.append(Linha(Texto(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), TAlinhamento::Centro, 9, true)
                                   .comCor(QColor(Qt::red)),
                               kRecuoVenda));
    else
        r.detalhe.append(Linha(Texto(FormatarChaveAcesso(ChaveDigitos())), kRecuoVenda));
    ConsumidorEQRCode(r);
    Rodape(r);
    return r;
}

// ---- Cancellation receipt -------------------------------------------------------------------------

TRelatorio TVOZaNFeDANFCeFortesFr::MontarCancelamento() const
{
    TRelatorio r = NovoRelatorio(true);
    // Every line and every width calculation of this receipt must use this same indent.
    const double recuo = kRecuoCancelamento;
    const TEmit& e = m_nfe.Emit;
    r.detalhe.append(Linha(Texto(e.xFant, TAlinhamento::Centro, 15, true), recuo));
    r.detalhe.append(Linha(Texto(e.xNome), recuo));
    QString documentos = QStringLiteral("CNPJ:") + e.CNPJCPF;
    if (!e.IE.isEmpty())
        documentos += QStringLiteral(" IE:") + e.IE;
    if (!e.IM.isEmpty())
        documentos += QStringLiteral(" IM:") + e.IM;
    r.detalhe.append(Linha(Texto(documentos), recuo));
    r.detalhe.append(Linha(Texto(LinhaEndereco()), recuo));
    r.detalhe.append(Regra());
    r.detalhe.append(Linha(Texto(QStringLiteral("DANFE NFC-e - Documento Auxiliar\n"
                                                "da Nota Fiscal Eletrônica para Consumidor Final\n"
                                                "DOCUMENTO CANCELADO"),
                                 TAlinhamento::Centro, 11, true),
                           recuo));

    // The heading and its rule belong to the message and vanish with it.
    if (!m_nfe.InfAdic.infCpl.isEmpty()) {
        r.detalhe.append(Regra());
        r.detalhe.append(Linha(Texto(QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE")), recuo));
        r.detalhe.append(Linha(Texto(QString(m_nfe.InfAdic.infCpl).replace(QLatin1Char(';'), QLatin1Char('\n'))), recuo));
    }

    r.detalhe.append(Regra());
    r.detalhe.append(Linha(Texto(QStringLiteral("CONSUMIDOR")), recuo));
    QString consumidor = IdentificacaoConsumidor(true);
    // The name follows only an identified consumer; the anonymous text stands alone.
    if (!m_nfe.Dest.idEstrangeiro.isEmpty() || !m_nfe.Dest.CNPJCPF.isEmpty())
        consumidor += QLatin1Char(' ') + m_nfe.Dest.xNome;
    r.detalhe.append(Linha(Texto(consumidor), recuo));
    const QString endereco = LinhaEnderecoConsumidor();
    if (!endereco.trimmed().isEmpty())
        r.detalhe.append(Linha(Texto(endereco), recuo));

    r.detalhe.append(Regra());
    QString mensagem;
    // One message at most: a test note in contingency shows just the notice that it has no fiscal
    // value.
    if (Homologacao())
        mensagem = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    else if (Contingencia())
        mensagem = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
    if (!mensagem.isEmpty())
        r.detalhe.append(Linha(Texto(mensagem, TAlinhamento::Centro, 9, true), recuo));
    r.detalhe.append(Linha(Texto(QStringLiteral("Número ") + Zeros(m_nfe.Ide.nNF, 9) + QStringLiteral(" - ") + QStringLiteral("Série ")
                                 + Zeros(m_nfe.Ide.serie, 3)),
                           recuo));
    r.detalhe.append(Linha(Texto(QStringLiteral("Emissão ") + DataHora(m_nfe.Ide.dEmi) + QStringLiteral(" - ") + QStringLiteral("Via ")
                                 + (m_owner.ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Estabelecimento"))),
                           recuo));
    r.detalhe.append(Regra());
    // Caption and address share a single unwrapped line here, so fitting starts from 9 pixels and
    // not from the 13 of the sale receipt.
    const QString consulta = QStringLiteral("Consulte pela Chave de Acesso em ") + UrlConsulta();
    QFont fonte(kFonte);
    fonte.setPointSizeF(pontos(9));
    TDFeReportFortes::DiminuirFonteSeNecessario(consulta, fonte, LarguraBanda() - 2 * recuo, 5);
    r.detalhe.append(Linha(DaFonte(consulta, fonte, TAlinhamento::Centro).semQuebra(), recuo));
    r.detalhe.append(Linha(Texto(QStringLiteral("CHAVE DE ACESSO"), TAlinhamento::Centro, 9, true), recuo));
    // Here the status alone decides, whatever the emission type, unlike on the sale receipt.
    if (m_nfe.procNFe.cStat == 0)
        r.detalhe.append(Linha(Texto(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), TAlinhamento::Centro, 9, true)
                                   .comCor(QColor(Qt::red)),
                               recuo));
    else
        r.detalhe.append(Linha(Texto(FormatarChaveAcesso(ChaveDigitos())), recuo));
    if (m_owner.Cancelada)
        r.detalhe.append(Linha(Texto(QStringLiteral("NFC-e CANCELADA"), TAlinhamento::Centro, 9, true), recuo));
    if (!m_nfe.procNFe.xMsg.isEmpty())
        r.detalhe.append(Linha(Texto(m_nfe.procNFe.xMsg), recuo));

    r.detalhe.append(Regra());
    r.detalhe.append(Linha(Texto(QStringLiteral("Consulta via leitor de QR Code")), recuo));
    const QImage qr = ImagemQRCode();
    // Without an image the caption above remains and the code is left out.
    if (!qr.isNull())
        r.detalhe.append(Linha(TCelula::Imagem(qr, mm(kLadoQR), mm(kLadoQR), TAlinhamento::Centro), recuo));
    // DataHora gives an empty string for an invalid date, so the line then ends after the protocol
    // number.
    r.detalhe.append(Linha(Texto(QStringLiteral("Protocolo de Autorização: ") + m_nfe.procNFe.nProt + QLatin1Char(' ')
                                 + DataHora(m_nfe.procNFe.dhRecbto)),
                           recuo));
    const QString sistema =
        m_owner.Sistema.isEmpty() ? QStringLiteral("Projeto VOZa") : m_owner.Sistema + QString(8, QLatin1Char(' '));
    r.detalhe.append(Linha(Texto(sistema, TAlinhamento::Direita, 8, true).comItalico(), recuo));
    r.detalhe.append(Vazio(m_owner.EspacoFinal));
    return r;
}

// ---- Output ---------------------------------------------------------------------------------------

QString TVOZaNFeDANFCeFortesFr::Executar(bool cancelamento)
{
    // Built before the output is chosen, so paper, preview and PDF show the same content.
    const TRelatorio r = cancelamento ? MontarCancelamento() : MontarVenda();
    // Every filter other than fiNenhum ends in a PDF. The empty string returned from this branch
    // tells the caller that no file was written.
    if (Filtro == fiNenhum) {
        TSaidaRelatorio saida;
        TDFeReportFortes::AjustarReport(saida, m_owner);
        // The NFC-e receipt asks for the printer when none is named and it goes straight to paper.
        saida.escolherImpressora = !m_owner.MostraPreview && m_owner.Impressora.trimmed().isEmpty();
        TDFeReportFortes::Imprimir(r, saida);
        return QString();
    }
    // The job title with its extension made ".pdf", in PathPDF.
    QString nome = TituloTrabalho(cancelamento);
    const QFileInfo info(nome);
    // Takes off the last extension with its dot: "123-nfe.xml" loses four characters and ends up
    // as "123-nfe.pdf". A title without a dot keeps its whole text, and "a.b.xml" becomes
    // "a.b.pdf".
    if (!info.suffix().isEmpty())
        nome.chop(info.suffix().size() + 1);
    nome += QStringLiteral(".pdf");
    QString pasta = m_owner.PathPDF();
    // The separator is added only when missing, so the folder may be set with or without it.
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // From here on the adjusted path counts: it is both the one written to and the one returned.
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(pasta + nome);
    // Kept in one lambda so that saving is the same with and without the progress message.
    const auto salvar = [&] { plat::SalvarRelatorioPdf(r, arquivo); };
    if (m_owner.MostraStatus)
        plat::ComProgressoInstalado(QStringLiteral("Gerando PDF %1...").arg(nome), salvar);
    else
        salvar();
    return arquivo;
}
