/*
 * Lays out one note as a landscape A4 DANFE, at fixed coordinates of 96 to the inch.
 * RLNFeBeforePrint rebuilds the whole report before printing: the Montar methods add the bands
 * from fpNFe and the settings in fpDANFe, then the fonts are applied and the additional data is
 * split, steps that find controls by name. While the report prints, the item loop sets fNumItem
 * and PreencherItem fills the row for it. The bands start at m_x0, beside the receipt strip; page
 * 1's footer calls TirarCanhoto, which hides the strip and gives its width to the bands used
 * afterwards.
 */
#include "VOZaNFeDANFeRLPaisagem.h"

#include "ControlesDFe.h"
#include "DFeReportFortes.h"
#include "VOZaDFeReport.h"
#include "VOZaNFeDANFeRLClass.h"
#include "VOZaSATExtratoFortesBarras.h"

#include <VOZaDFeUtil.h>
#include <VOZaNFe.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>
#include <vovConversao.h>
#include <vovConversaoNFe.h>
#include <vovNFe.h>

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

using plat::TAlinhamento;
using plat::TBandaControles;
using plat::TControle;
using plat::TTipoBandaControles;
using plat::TTipoControle;

using controlesdfe::Data;
using controlesdfe::Rotulo;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

const double kBanda = 997;  // the frames' width
const double kTituloColuna = 32;
const double kLarguraCanhoto = 57;
// Strip and gap take 57 + 16 = 73 units. With the 997 of the frames that makes 1070 of the 1123
// units of page width, so widening one of them eats into what is left for the margins.
const double kLarguraDivisao = 16;
const double kAlturaCanhoto = 742;

QString Dinheiro(const plat::Decimal& v) { return FormatarNumeroBrasil(v, 2); }

// A box title turned a quarter, read bottom to top, in the title column of a frame.
TControle& Girado(TBandaControles& b, const QString& nome, double x, double y, double altura, const QString& texto)
{
    // For turned text the roles swap: altura is the length the text can run along, and largura is
    // the room for its lines. It is worked out from the line height once the control exists, so
    // "DADOS\nADICIONAIS", with one break, gets two line heights. Tag 10 makes Fontes change the
    // face but leave size and position alone.
    TControle c = TControle::Rotulo(nome, x, y, 0, altura, texto, 6, true, TAlinhamento::Centro);
    c.rotacao = 90;
    c.tag = 10;
    c.largura = plat::AlturaLinhaUnidades(c) * (texto.count(QLatin1Char('\n')) + 1);
    return b.adicionar(c);
}

// One cell of a Caixa row. x1 and x2 count from the frame's left edge, title column included, so a
// row's first cell starts at 32. valor is the name of the control, under which other methods look
// it up, and texto is what it shows; the caption gets the same name with "_Legenda" added.
struct TCelula {
    double x1, x2;
    QString legenda;
    QString valor;
    QString texto;
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
};

// A frame with its title column and rows of height A; returns its bottom.
double Caixa(TBandaControles& b, const QString& quadro, double x0, double topo, double A, const QString& titulo,
             const QList<QList<TCelula>>& linhas, double altura = 0)
{
    const int n = int(linhas.size());
    // Without an explicit height the frame closes one unit below its rows: three rows of 30 give
    // 91. Callers pass altura when the frame must be taller than that, as the carrier box does
    // with 3 * a + 2.
    const double h = altura > 0 ? altura : n * A + 1;
    b.adicionar(TControle::Quadro(quadro, x0, topo, kBanda, h));
    b.adicionar(TControle::Linha(quadro + QStringLiteral("_titulo"), x0 + kTituloColuna, topo, x0 + kTituloColuna, topo + h));
    Girado(b, quadro + QStringLiteral("_rotulo"), x0 + 6, topo + 1, h - 3, titulo);
    for (int r = 0; r < n; ++r) {
        const double y = topo + r * A;
        // The first row needs no rule above it, since the frame's top edge is already there.
        if (r > 0)
            b.adicionar(TControle::Linha(quadro + QStringLiteral("_h%1").arg(r), x0 + kTituloColuna, y, x0 + kBanda, y));
        for (int i = 0; i < linhas.at(r).size(); ++i) {
            const TCelula& c = linhas.at(r).at(i);
            // The first cell's left edge is the title column line drawn above, so dividers start
            // with the second cell. They stand at a cell's x1; a gap between one cell's x2 and the
            // next x1 would not be drawn.
            if (i > 0)
                b.adicionar(TControle::Linha(quadro + QStringLiteral("_v%1_%2").arg(r).arg(i), x0 + c.x1, y, x0 + c.x1, y + A));
            Rotulo(b, c.valor + QStringLiteral("_Legenda"), x0 + c.x1 + 3, y + 1, c.x2 - c.x1 - 6, c.legenda, 5, 10);
            TControle& v = Rotulo(b, c.valor, x0 + c.x1 + 5, 0, c.x2 - c.x1 - 10, c.texto, 7, 70, true, c.alinhamento);
            // The value is created at y 0 and moved once its height is known, so that it rests on
            // the bottom of the row: with a row from 30 to 60 and a height of 12 it starts at 48.
            // Fontes keeps that lower edge when it changes the size.
            v.y = y + A - v.altura;
        }
    }
    return topo + h;
}

// A template because the issuer, recipient and delivery addresses are different types that share
// the field names. A number that is empty or "0" is left out together with its comma, and the
// complement follows after a space: "Rua A", "12" and "Sala 3" give "Rua A, 12 Sala 3", while
// number "0" gives "Rua A Sala 3".
template <typename E>
QString Endereco(const E& e)
{
    QString t = e.xLgr;
    if (!e.nro.isEmpty() && e.nro != QLatin1String("0"))
        t += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        t += QStringLiteral(" ") + e.xCpl;
    return t;
}

}  // namespace

TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem()
{
    // A4 turned on its side: 297 mm and 210 mm at 96 units to 25.4 mm round to 1123 and 794.
    largura = 1123;
    altura = 794;
    // The report runs over a single record, the note itself. The items are repeated by the
    // sub-detail band, which has its own registroSub.
    registro = [](int r) { return r <= 1; };
    antesDeImprimir = [this](plat::TFormularioRelatorio&) { RLNFeBeforePrint(); };
}

double TfrlDANFeRLPaisagem::A() const
{
    // The height of an ordinary row follows the printout's setting; 30 serves while no printout is
    // linked.
    return fpDANFe ? fpDANFe->AltLinhaComun : 30;
}

TBandaControles& TfrlDANFeRLPaisagem::NovaBanda(const QString& nome, TTipoBandaControles tipo, double h)
{
    return controlesdfe::NovaBanda(*this, nome, tipo, h);
}

void TfrlDANFeRLPaisagem::RLNFeBeforePrint()
{
    // The form is rebuilt from nothing, so preparing it twice does not double the bands. Clearing
    // m_canhotoRetirado belongs to that: the new bands have their strip back, and TirarCanhoto
    // must be able to run on them again.
    bandas.clear();
    fundoPagina.clear();
    m_canhotoRetirado = false;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TDFeReportFortes::AjustarMargem(*this, d);
    // The strip on the right leaves the bands at the left edge.
    m_x0 = d.PosCanhoto == prRodape ? 0 : kLarguraCanhoto + kLarguraDivisao;
    titulo = SoDigitos(fpNFe->infNFe.ID);

    // The calls have an order to keep. MontarAviso writes into the protocol cell and key box that
    // MontarEmitente creates, and the bands of one type follow one another as they are added here,
    // from the recipient through invoice, taxes and carrier.
    MontarEmitente();
    MontarAviso();
    MontarDestinatario();
    MontarLocal(QStringLiteral("rlbQuandoRetirada"), QStringLiteral("DE RETIRADA"), false);
    MontarLocal(QStringLiteral("rlbQuandoEntrega"), QStringLiteral("DE ENTREGA"), true);
    MontarFaturaReal();
    MontarFatura();
    MontarImposto();
    MontarTransp();
    MontarItens();
    MontarISSQN();
    MontarDadosAdicionais();

    // The watermark centred across the item band.
    TControle marca = TControle::Quadro(QStringLiteral("rliMarcaDagua1"), 0, 300, 327, 234);
    marca.tipo = TTipoControle::Imagem;
    // The background is placed from the edge of the page, the bands from the margin, so the margin
    // in millimetres is turned into units and added. With the strip on the left, 73 + 498.5 -
    // 163.5 gives 408 before the margin.
    marca.x = m_x0 + kBanda / 2 - marca.largura / 2 + margemEsquerda * 96 / 25.4;
    if (!d.MarcadAgua.isEmpty() && QFileInfo(d.MarcadAgua).isFile())
        marca.imagem.load(d.MarcadAgua);
    // A missing or unreadable file leaves a null image and the mark is hidden. It is appended all
    // the same, because TirarCanhoto moves the first background control without asking whether
    // there is one.
    marca.visivel = !marca.imagem.isNull();
    fundoPagina.append(marca);

    // Fonts come before anything that measures text. The homologation mark is shrunk to its cell
    // and the additional data is split by its lines, and both would be wrong if the face or size
    // changed afterwards.
    Fontes();
    TControle& homologacao = *controle(QStringLiteral("rllHomologacao"));
    controlesdfe::EncolherAteCaber(homologacao, homologacao.largura - 10);
    DividirDadosAdicionais();
}

// Fits the additional information to the footer of page 1 in one of two ways: the footer grows to
// the text, or the text is cut at the memo's fixed height and the remainder goes into the
// continuation band. It needs the controls of MontarDadosAdicionais in their final font.
void TfrlDANFeRLPaisagem::DividirDadosAdicionais()
{
    TBandaControles& rodape = *banda(QStringLiteral("rlbDadosAdicionais"));
    TBandaControles& continuacao = *banda(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    TControle& memo = *rodape.controle(QStringLiteral("rlmDadosAdicionais"));
    if (fpDANFe->ExpandirDadosAdicionaisAuto) {
        // The footer grows to the whole text.
        memo.cresce = true;
        // Only missing room is added: twelve lines of 11 units need 132, and against the memo's 92
        // that gives 40. A text that already fits gives zero, so the footer never shrinks. The
        // frame, its dividers and the turned title stretch by the same amount, and the two lines
        // under the frame move down by it.
        const double extra = qMax(0.0, plat::LinhasMemo(memo) * plat::AlturaLinhaUnidades(memo) - memo.altura);
        memo.altura += extra;
        rodape.altura += extra;
        for (const char* nome : {"rliDadosAdicionais", "rliDadosAdicionais0", "rliDadosAdicionais1", "rllDadosAdicionais"})
            rodape.controle(QString::fromLatin1(nome))->altura += extra;
        for (const char* nome : {"rllUsuario", "rllSistema"})
            rodape.controle(QString::fromLatin1(nome))->y += extra;
        // The continuation band was created hidden and stays so, as the whole text is now in the
        // footer.
        return;
    }
    QString resto;
    // The memo keeps what it has room for and resto receives the remainder; the result tells
    // whether the continuation band is needed at all.
    continuacao.visivel = controlesdfe::DividirMemo(memo, resto);
    continuacao.controle(QStringLiteral("rlmContinuacaoDadosAdicionais"))->texto = resto;
}

void TfrlDANFeRLPaisagem::MontarEmitente()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const double a = A();
    const double x0 = m_x0;
    // The height is 105 for the boxes, two rows with the frame's closing unit, and a gap of 2: 168
    // with rows of 30. The strip, 742 units high, is also a control of this band and reaches far
    // below it, beside the bands that follow.
    TBandaControles& b = NovaBanda(QStringLiteral("rlbEmitente"), TTipoBandaControles::CabecalhoPagina, 2 * a + 1 + 105 + 2);

    // The receipt stub, a vertical strip beside the bands on page 1: turned texts read bottom to top.
    const double xc = d.PosCanhoto == prRodape ? kBanda + 1 + kLarguraDivisao : 0;
    // xd is the left edge of the gap that holds the cutting line. With the strip on the right the
    // gap starts at 998, the line is at 1006 and the strip begins at 1014; on the left the strip
    // fills 0 to 57, the line is at 65 and the bands begin at 73.
    const double xd = d.PosCanhoto == prRodape ? kBanda + 1 : kLarguraCanhoto;
    // The default wording is kept in the member with its "%s". The issuer's name is put into a
    // copy further down, so the placeholder is still there when the next note is prepared.
    if (fRecebemoDe.isEmpty())
        fRecebemoDe = S("RECEBEMOS DE %s OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO");
    const QString numero = S("Nº ") + NumeroFormatado(n.Ide.nNF);
    const QString serie = S("SÉRIE ") + QString::number(n.Ide.serie);
    {
        TControle q = TControle::Quadro(QStringLiteral("pnlCanhoto"), xc, 0, kLarguraCanhoto, kAlturaCanhoto);
        b.adicionar(q);
        const bool resumo = d.ExibeResumoCanhoto;
        // The distance from the strip's edge to its long rule. The receipt sentence alone needs
        // 15; the summary is a second turned line beside it and pushes the rule, and the captions
        // placed from it, out to 25.
        const double linha = resumo ? 25 : 15;
        TControle& r = Girado(b, QStringLiteral("rllRecebemosDe"), xc + 2, 130, kAlturaCanhoto - 132,
                              QString(fRecebemoDe).replace(QStringLiteral("%s"), n.Emit.xNome));
        // Tag 1 keeps the strip's texts at the sizes given here: Fontes changes their face but
        // neither resizes nor moves them.
        r.tag = 1;
        r.negrito = false;
        if (resumo) {
            const QString texto = !d.TextoResumoCanhoto.isEmpty()
                                      ? d.TextoResumoCanhoto
                                      : S("EMISSÃO: ") + Data(n.Ide.dEmi) + S("  -  DEST. / REM.: ") + n.Dest.xNome +
                                            S("  -  VALOR TOTAL: R$ ") + Dinheiro(n.Total.ICMSTot.vNF);
            TControle& rr = Girado(b, QStringLiteral("rllResumo"), xc + 12, 130, kAlturaCanhoto - 132, texto);
            rr.tag = 1;
            rr.negrito = false;
        }
        // The strip is divided at 130 and 420: number and series above, the signature in the
        // middle, the date of receipt at the bottom. As the texts read upwards, the reader meets
        // the date first. The heights of the turned texts are cut to these parts, so a moved rule
        // needs them changed too.
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto1"), xc + linha, 130, xc + linha, kAlturaCanhoto));
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto2"), xc + linha, 420, xc + kLarguraCanhoto, 420));
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto3"), xc, 130, xc + kLarguraCanhoto, 130));
        TControle& dr = Girado(b, QStringLiteral("rllDataRecebimento"), xc + linha + 3, 422, kAlturaCanhoto - 424, QStringLiteral("DATA DE RECEBIMENTO"));
        dr.tag = 1;
        TControle& id = Girado(b, QStringLiteral("rllIdentificacao"), xc + linha + 3, 132, 286, S("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"));
        id.tag = 1;
        TControle& nfe = Girado(b, QStringLiteral("rllNFe"), xc + 4, 2, 126, QStringLiteral("NF-e"));
        nfe.pontos = 11;
        nfe.tag = 1;
        TControle& n0 = Girado(b, QStringLiteral("rllNumNF0"), xc + 22, 2, 126, numero);
        n0.pontos = 9;
        n0.tag = 1;
        TControle& s0 = Girado(b, QStringLiteral("rllSERIE0"), xc + 38, 2, 126, serie);
        s0.pontos = 9;
        s0.tag = 1;
        TControle div = TControle::Linha(QStringLiteral("rliDivisao"), xd + kLarguraDivisao / 2, 0, xd + kLarguraDivisao / 2, kAlturaCanhoto);
        div.cor = QColor(0x80, 0x80, 0x80);
        b.adicionar(div);
    }

    // Issuer box.
    b.adicionar(TControle::Quadro(QStringLiteral("rliEmitente"), x0, 0, 465, 105));
    TControle& nome = Rotulo(b, QStringLiteral("rlmEmitente"), x0 + 116, 12, 342, d.ManterNomeImpresso(n.Emit.xNome, n.Emit.xFant), 10, 0,
                             true, TAlinhamento::Centro);
    nome.tipo = TTipoControle::Memo;
    nome.altura = 26;
    TControle logo = TControle::Quadro(QStringLiteral("rliLogo"), x0 + 8, 16, 89, 81);
    logo.tipo = TTipoControle::Imagem;
    // The result decides more than the logo's visibility: without an image the option to expand
    // the logo is ignored too, or the issuer box would be left empty.
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo.imagem, d.Logo);
    logo.visivel = comLogo;
    b.adicionar(logo);
    const TenderEmit& e = n.Emit.EnderEmit;
    QStringList linhas;
    linhas << Endereco(e) + QStringLiteral(" - ") + e.xBairro + S(" CEP:") + (e.CEP > 0 ? FormatarCEPInteiro(e.CEP) : QString()) +
                  QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
    linhas << QStringLiteral("TEL: ") + FormatarFone(e.fone);
    if (!d.Site.isEmpty())
        linhas << d.Site;
    if (!d.Email.isEmpty())
        linhas << d.Email;
    TControle& end = Rotulo(b, QStringLiteral("rlmEndereco"), x0 + 116, 38, 342, linhas.join(QLatin1Char('\n')), 8, 3, true,
                            TAlinhamento::Centro);
    end.tipo = TTipoControle::Memo;
    end.altura = 105 - 38 - 4;
    if (!comLogo) {
        end.x = nome.x;
        end.largura = nome.largura;
    }
    // The image is stretched over 450 of the box's 465 units and takes the place of name and
    // address. These are hidden, not left out, because Fontes fetches both by name and sets their
    // sizes.
    if (d.ExpandeLogoMarca && comLogo) {
        nome.visivel = false;
        end.visivel = false;
        TControle* l = b.controle(QStringLiteral("rliLogo"));
        l->largura = 450;
        l->modo = plat::TModoImagem::Esticar;
    }

    // DANFE box.
    Rotulo(b, QStringLiteral("rllDANFE"), x0 + 465, 4, 171, QStringLiteral("DANFE"), 12, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDocumento1"), x0 + 465, 22, 171, QStringLiteral("DOCUMENTO AUXILIAR DA"), 7, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDocumento2"), x0 + 465, 31, 171, S("NOTA FISCAL ELETRÔNICA"), 7, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllTipoEntrada"), x0 + 490, 44, 80, QStringLiteral("0 - ENTRADA"), 8, 0);
    Rotulo(b, QStringLiteral("rllTipoSaida"), x0 + 490, 56, 80, S("1 - SAÍDA"), 8, 0);
    b.adicionar(TControle::Quadro(QStringLiteral("rliTipoEntrada"), x0 + 578, 44, 25, 25));
    Rotulo(b, QStringLiteral("rllEntradaSaida"), x0 + 578, 48, 25, TipoNFeToStr(n.Ide.tpNF), 12, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllNumNF1"), x0 + 465, 72, 150, numero, 9, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllSERIE1"), x0 + 465, 85, 150, serie, 9, 0, false, TAlinhamento::Centro);
    // The placeholders are left for the report to fill in, since the number of pages is not known
    // while the form is being built.
    Rotulo(b, QStringLiteral("rllPageNumber"), x0 + 572, 85, 60, QStringLiteral("FL. [PAGINA]/[PAGINAS]"), 9, 0, false, TAlinhamento::Direita);
    b.adicionar(TControle::Quadro(QStringLiteral("rliDANFE"), x0 + 465, 0, 171, 105));

    // Key box.
    b.adicionar(TControle::Quadro(QStringLiteral("rliChave"), x0 + 636, 0, 361, 105));
    b.adicionar(TControle::Linha(QStringLiteral("rliChave2"), x0 + 636, 40, x0 + kBanda, 40));
    b.adicionar(TControle::Linha(QStringLiteral("rliChave3"), x0 + 636, 66, x0 + kBanda, 66));
    // Both barcodes across the key frame, so their modules are a scanner's size.
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarras"), x0 + 638, 3, 357, 35, SoDigitos(n.infNFe.ID)));
    // Created without data and given its image in MontarAviso, for the emission types that print a
    // second barcode. It shares its place with the two consultation lines, so one or the other is
    // shown.
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarrasFS"), x0 + 638, 69, 357, 33, QString()));
    TControle& xm = Rotulo(b, QStringLiteral("rllXmotivo"), x0 + 766, 10, 100, QString(), 14, 0, true);
    xm.cor = Qt::red;
    Rotulo(b, QStringLiteral("rllChaveAcesso"), x0 + 640, 41, 354, QStringLiteral("CHAVE DE ACESSO"), 5, 10);
    TControle& chave = Rotulo(b, QStringLiteral("rllChave"), x0 + 640, 51, 354, FormatarChaveAcesso(n.infNFe.ID), 8, 70, true,
                              TAlinhamento::Centro);
    while (chave.pontos > 1 && plat::LarguraTextoUnidades(chave, chave.texto) > 354)
        chave.pontos -= 1;
    Rotulo(b, QStringLiteral("rllDadosVariaveis1a"), x0 + 640, 72, 354, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
           8, 0, false, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDadosVariaveis1b"), x0 + 640, 86, 354,
           QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora"), 8, 0, false, TAlinhamento::Centro);

    // Nature of operation and protocol; registrations.
    const double topo = 105;
    b.adicionar(TControle::Quadro(QStringLiteral("rliNatOpe"), x0, topo, kBanda, 2 * a + 1));
    b.adicionar(TControle::Linha(QStringLiteral("rliNatOpe1"), x0, topo + a, x0 + kBanda, topo + a));
    // A cell as in Caixa, for a frame without a title column. A cell at x1 = 0 gets no divider,
    // because the frame's own edge is there.
    auto celula = [&](const QString& nome, double x1, double x2, double y, const QString& legenda, const QString& texto) {
        if (x1 > 0)
            b.adicionar(TControle::Linha(nome + QStringLiteral("_v"), x0 + x1, y, x0 + x1, y + a));
        Rotulo(b, nome + QStringLiteral("_Legenda"), x0 + x1 + 3, y + 1, x2 - x1 - 6, legenda, 5, 10);
        TControle& v = Rotulo(b, nome, x0 + x1 + 5, 0, x2 - x1 - 10, texto, 7, 70, true);
        v.y = y + a - v.altura;
    };
    celula(QStringLiteral("rllNatOperacao"), 0, 636, topo, S("NATUREZA DE OPERAÇÃO"), n.Ide.natOp);
    // Left empty here: which text and caption belong in this cell depends on status and emission
    // type, and MontarAviso settles both.
    celula(QStringLiteral("rllProtocolo"), 636, kBanda, topo, S("PROTOCOLO DE AUTORIZAÇÃO DE USO"), QString());
    celula(QStringLiteral("rllInscricaoEstadual"), 0, 332, topo + a, S("INSCRIÇÃO ESTADUAL"), n.Emit.IE);
    celula(QStringLiteral("rllInscrEstSubst"), 332, 664, topo + a, S("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), n.Emit.IEST);
    celula(QStringLiteral("rllCNPJ"), 664, kBanda, topo + a, QStringLiteral("CNPJ"), FormatarCNPJouCPF(n.Emit.CNPJCPF));
}

// Works out what the note's status and emission type mean for the page: the red text in the key
// box, the protocol cell with its caption, the second barcode or the consultation lines, and the
// two grey banners. It changes controls that MontarEmitente has already added and dereferences
// them unchecked, so it must run after it.
void TfrlDANFeRLPaisagem::MontarAviso()
{
    const TNFe& n = *fpNFe;
    const TVOZaNFeDANFeRL& d = *fpDANFe;
    // The note's status in the key box (red) and, cancelled or denied, the grey banner under the header.
    const int cStat = n.procNFe.cStat;
    QString status;
    QString aviso;
    bool semProtocolo = false;  // not sent, or refused: no protocol to show
    // The printout's own flag is tested first and so outranks any status stored in the note.
    if (d.Cancelada) {
        status = aviso = S("NF-e CANCELADA");
    } else if (cStat < 1) {
        // No status yet. In normal or SCAN emission this means the note was not sent, which is
        // said in red. The other emission types may print before authorization, so they get no
        // such text and keep their protocol cell.
        semProtocolo = n.Ide.tpEmis == teNormal || n.Ide.tpEmis == teSCAN;
        status = semProtocolo ? S("NF-E NÃO ENVIADA PARA SEFAZ") : QString();
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        status = S("NF-e CANCELADA");
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302 || cStat == 303) {
        status = aviso = S("NF-e DENEGADA");
    } else if (cStat != 100 && cStat != 150) {
        // What is left after the authorized codes 100 and 150 is a refusal: its own reason is
        // shown, and there is no protocol to print.
        status = n.procNFe.xMotivo;
        semProtocolo = true;
    }
    TControle& xm = *banda(QStringLiteral("rlbEmitente"))->controle(QStringLiteral("rllXmotivo"));
    xm.texto = status;
    // The status text lies where the key's barcode is, nearly across the box's 361 units. That is
    // why the barcode is shown only when there is no status.
    xm.largura = 361 - 10;
    xm.x = m_x0 + 641;
    xm.alinhamento = TAlinhamento::Centro;
    xm.visivel = !status.isEmpty();
    banda(QStringLiteral("rlbEmitente"))->controle(QStringLiteral("rlbCodigoBarras"))->visivel = status.isEmpty();

    // The protocol cell and the consultation lines by the emission type: FS-DA and contingency print
    // the contingency data and its barcode, EPEC without a protocol its registration number.
    TBandaControles& cab = *banda(QStringLiteral("rlbEmitente"));
    TControle& descricao = *cab.controle(QStringLiteral("rllProtocolo_Legenda"));
    TControle& protocolo = *cab.controle(QStringLiteral("rllProtocolo"));
    TControle& c1a = *cab.controle(QStringLiteral("rllDadosVariaveis1a"));
    TControle& c1b = *cab.controle(QStringLiteral("rllDadosVariaveis1b"));
    TControle& fs = *cab.controle(QStringLiteral("rlbCodigoBarrasFS"));
    // With neither protocol nor date only the joining blank could remain; trimming makes the text
    // empty.
    const QString protocoloNota = (n.procNFe.nProt + QLatin1Char(' ') + controlesdfe::DataHora(n.procNFe.dhRecbto)).trimmed();
    // Everything optional is switched off first, and each branch below turns on just what it
    // needs.
    c1a.visivel = c1b.visivel = false;
    fs.visivel = n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA;
    protocolo.texto.clear();
    if (fs.visivel) {
        descricao.texto = QStringLiteral("DADOS DA NF-E");
        const QString dados = TVOZaNFe::GerarChaveContingencia(n);
        // The contingency data takes the place of the protocol twice: as a barcode, painted 33
        // units high like the control that holds it, and as grouped digits in the cell above. The
        // consultation lines stay off, since they would run through the bars.
        fs.imagem = PintarCode128C(dados, 33);
        protocolo.texto = FormatarChaveAcesso(dados);
    } else if (n.Ide.tpEmis == teDPEC) {
        c1a.visivel = c1b.visivel = true;
        // Until the note has a protocol of its own, the cell carries the registration number given
        // to the printout, under a changed caption. Afterwards the caption from MontarEmitente
        // stands and the note's protocol is printed.
        if (n.procNFe.nProt.isEmpty()) {
            descricao.texto = S("NÚMERO DE REGISTRO DO EPEC");
            protocolo.texto = d.Protocolo;
        } else {
            protocolo.texto = protocoloNota;
        }
    } else if (n.Ide.tpEmis != teOffLine) {
        c1a.visivel = c1b.visivel = cStat > 0;
        // A protocol set on the printout goes before the one stored in the note.
        protocolo.texto = !d.Protocolo.isEmpty() ? d.Protocolo : protocoloNota;
    }
    if (semProtocolo)
        descricao.visivel = protocolo.visivel = false;

    // Both banners are built for every note and shown or hidden through visivel. TirarCanhoto
    // fetches them by name and would dereference null if one were left out.
    TBandaControles& b = NovaBanda(QStringLiteral("rlbCanceladaDenegada"), TTipoBandaControles::CabecalhoColunas, 30);
    b.adicionar(TControle::Preenchimento(QStringLiteral("rliCanceladaDenegada"), m_x0, 4, kBanda, 22, QColor(0x80, 0x80, 0x80)));
    TControle& t = Rotulo(b, QStringLiteral("rllCanceladaDenegada"), m_x0, 8, kBanda, aviso, 12, 0, true, TAlinhamento::Centro);
    t.cor = Qt::white;
    b.visivel = !aviso.isEmpty();

    // Printed outside the normal emission: the contingency banner, with when and why it began.
    TBandaControles& c = NovaBanda(QStringLiteral("rlbAvisoContingencia"), TTipoBandaControles::CabecalhoColunas, 36);
    c.adicionar(TControle::Preenchimento(QStringLiteral("rliAvisoContingencia"), m_x0, 2, kBanda, 20, QColor(0x80, 0x80, 0x80)));
    const bool epec = n.Ide.tpEmis == teDPEC && n.procNFe.nProt.isEmpty();
    TControle& ct = Rotulo(c, QStringLiteral("rllAvisoContingencia"), m_x0, 5, kBanda,
                           epec ? S("DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil")
                                : S("DANFE em Contingência - Impresso em decorrência de problemas técnicos"),
                           10, 0, true, TAlinhamento::Centro);
    ct.cor = Qt::white;
    // A date counts only when it is valid, later than 1900 and accompanied by a justification. An
    // unset date that arrives as 1899 therefore falls back to the line of zeros.
    const QString desde = n.Ide.dhCont.isValid() && n.Ide.dhCont.date().year() > 1900 && !n.Ide.xJust.isEmpty()
                              ? S("Data / Hora da entrada em contingência: ") + controlesdfe::DataHora(n.Ide.dhCont) +
                                    S(" Motivo contingência: ") + n.Ide.xJust
                              : S("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: ");
    Rotulo(c, QStringLiteral("rllContingencia"), m_x0, 24, kBanda, desde, 7, 0, false, TAlinhamento::Centro);
    c.visivel = n.Ide.tpEmis != teNormal;
}

void TfrlDANFeRLPaisagem::MontarDestinatario()
{
    const TNFe& n = *fpNFe;
    const TenderDest& e = n.Dest.EnderDest;
    const double a = A();
    // Three rows, the frame's closing unit and a gap of 2 before the next band: 93 with rows of
    // 30.
    TBandaControles& b = NovaBanda(QStringLiteral("rlbDestinatario"), TTipoBandaControles::Titulo, 3 * a + 1 + 2);
    // The cells of a row run without gaps from 32 to 997: each x2 is the next x1. When a column is
    // moved both numbers must change together, as the divider is drawn from one and the text width
    // comes from both.
    Caixa(b, QStringLiteral("quadroDestinatarioExterno"), m_x0, 0, a, S("DESTINATÁRIO\n/ REMETENTE"),
          {{{32, 738, QStringLiteral("NOME / RAZÃO SOCIAL"), QStringLiteral("rllDestNome"), n.Dest.xNome},
            {738, 879, QStringLiteral("CNPJ / CPF"), QStringLiteral("rllDestCNPJ"), FormatarCNPJouCPF(n.Dest.CNPJCPF)},
            {879, kBanda, S("DATA DA EMISSÃO"), QStringLiteral("rllEmissao"), Data(n.Ide.dEmi)}},
           {{32, 586, S("ENDEREÇO"), QStringLiteral("rllDestEndereco"), Endereco(e)},
            {586, 790, QStringLiteral("BAIRRO / DISTRITO"), QStringLiteral("rllDestBairro"), e.xBairro},
            {790, 879, QStringLiteral("CEP"), QStringLiteral("rllDestCEP"), e.CEP > 0 ? FormatarCEPInteiro(e.CEP) : QString()},
            {879, kBanda, S("DATA SAÍDA / ENTRADA"), QStringLiteral("rllSaida"), Data(n.Ide.dSaiEnt)}},
           {{32, 500, S("MUNICÍPIO"), QStringLiteral("rllDestCidade"), e.xMun},
            {500, 681, QStringLiteral("FONE / FAX"), QStringLiteral("rllDestFone"), FormatarFone(e.fone)},
            {681, 738, QStringLiteral("UF"), QStringLiteral("rllDestUF"), e.UF},
            {738, 879, S("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllDestIE"), n.Dest.IE},
            {879, kBanda, S("HORA DA SAÍDA"), QStringLiteral("rllHoraSaida"),
             n.Ide.dSaiEnt.isValid() ? n.Ide.dSaiEnt.time().toString(QStringLiteral("HH:mm:ss")) : QString()}}});
}

// Builds the pickup or the delivery box from one layout. The prefix p gives the controls of the
// two bands different names, so a lookup by name cannot confuse them.
void TfrlDANFeRLPaisagem::MontarLocal(const QString& nomeBanda, const QString& titulo2, bool entrega)
{
    const TNFe& n = *fpNFe;
    // The casts to the common base let both branches yield a reference to the note's own data
    // instead of a copy.
    const TLocal& e = entrega ? static_cast<const TLocal&>(n.Entrega) : static_cast<const TLocal&>(n.Retirada);
    const QString cnpj = e.CNPJCPF;
    const QString p = entrega ? QStringLiteral("rllEntrega") : QStringLiteral("rllRetirada");
    TBandaControles& b = NovaBanda(nomeBanda, TTipoBandaControles::Titulo, 65);
    // These rows are fixed at 30 and do not follow A(). The frame of 63 is passed explicitly, as
    // two rows alone would give 61, and the band's 65 leaves a gap of 2.
    Caixa(b, p + QStringLiteral("Quadro"), m_x0, 0, 30, S("INFORMAÇÕES\n") + titulo2,
          {{{32, 720, QStringLiteral("NOME / RAZÃO SOCIAL"), p + QStringLiteral("Nome"), e.xNome},
            {720, 810, QStringLiteral("CNPJ / CPF"), p + QStringLiteral("CNPJ"), FormatarCNPJouCPF(cnpj)},
            {810, 908, S("INSCRIÇÃO ESTADUAL"), p + QStringLiteral("IE"), e.IE},
            {908, kBanda, QStringLiteral("TELEFONE / FAX"), p + QStringLiteral("Fone"), FormatarFone(e.fone)}},
           {{32, 480, S("ENDEREÇO"), p + QStringLiteral("Endereco"), Endereco(e)},
            {480, 647, QStringLiteral("BAIRRO / DISTRITO"), p + QStringLiteral("Bairro"), e.xBairro},
            {647, 710, QStringLiteral("CEP"), p + QStringLiteral("CEP"), e.CEP > 0 ? FormatarCEPInteiro(e.CEP) : QString()},
            {710, 968, S("MUNICÍPIO"), p + QStringLiteral("Cidade"), e.xMun},
            {968, kBanda, QStringLiteral("UF"), p + QStringLiteral("UF"), e.UF}}},
          63);
    // The street decides whether there is such an address: without it the band is hidden, even if
    // other fields are filled.
    b.visivel = !e.xLgr.isEmpty();
}

void TfrlDANFeRLPaisagem::MontarFaturaReal()
{
    const TNFe& n = *fpNFe;
    const TVOZaNFeDANFeRL& d = *fpDANFe;
    const double a = A();
    const TFat& fat = n.Cobr.Fat;
    const bool comFatura = !fat.nFat.isEmpty();
    QString pagamento = QStringLiteral("Fatura");
    bool visivel = d.ExibeCampoFatura && comFatura;
    // Layout versions below 4.0 state the kind of payment in the note's header, so there the
    // setting alone shows the band and the payment text is chosen from indPag. From 4.0 on the
    // band also needs an invoice number and the text stays "Fatura".
    if (n.infNFe.Versao() < 4.0) {
        visivel = d.ExibeCampoFatura;
        pagamento = n.Ide.indPag == ipVista ? S("PAGAMENTO À VISTA") : n.Ide.indPag == ipPrazo ? S("PAGAMENTO A PRAZO") : S("OUTROS");
    }
    TBandaControles& b = NovaBanda(QStringLiteral("RLBFaturaReal"), TTipoBandaControles::Titulo, a + 4 + 2);
    // Without an invoice the captions are blanked along with the values, but the cells remain: the
    // box keeps its dividers and shows the payment text alone.
    Caixa(b, QStringLiteral("RLDrawFaturareal"), m_x0, 0, a + 4, QStringLiteral("FATURA"),
          {{{32, 264, QStringLiteral("PAGAMENTO"), QStringLiteral("RLLabelPag"), pagamento},
            {264, 439, comFatura ? S("NÚMERO") : QString(), QStringLiteral("RLLabelNUmero"), comFatura ? fat.nFat : QString()},
            {439, 541, comFatura ? QStringLiteral("VALOR ORIGINAL") : QString(), QStringLiteral("RLLabelValor"),
             comFatura ? Dinheiro(fat.vOrig) : QString()},
            {541, 652, comFatura ? QStringLiteral("VALOR DESCONTO") : QString(), QStringLiteral("RlbDescontofatura"),
             comFatura ? Dinheiro(fat.vDesc) : QString()},
            {652, kBanda, comFatura ? S("VALOR LÍQUIDO") : QString(), QStringLiteral("RLLabelLIquido"), comFatura ? Dinheiro(fat.vLiq) : QString()}}});
    b.visivel = visivel;
}

void TfrlDANFeRLPaisagem::MontarFatura()
{
    const TNFe& n = *fpNFe;
    const int total = n.Cobr.Dup.Count();
    // The grid has room for three rows of five; instalments after the fifteenth are not drawn.
    const int qtd = qMin(total, 15);
    // Rounds up: seven instalments give 1 + 1 = 2 rows, five give 1 + 0 = 1. The height below
    // grows by 12 for each row after the first: 27, 39 or 51.
    const int linhas = qtd / 5 + (qtd % 5 ? 1 : 0);
    const double h = 27 + 12 * (qMax(linhas, 1) - 1);
    TBandaControles& b = NovaBanda(QStringLiteral("rlbFatura"), TTipoBandaControles::Titulo, h + 1);
    const double x0 = m_x0;
    b.adicionar(TControle::Quadro(QStringLiteral("rliFatura"), x0, 0, kBanda, h));
    for (int g = 0; g < 5; ++g) {
        // Five groups of 193 units after the title column: 32, 225, 418, 611 and 804, the last
        // ending at 997. Captions and values below repeat the same step of 193 and must move with
        // it.
        const double x = g == 0 ? kTituloColuna : 32 + 193 * g;
        b.adicionar(TControle::Linha(QStringLiteral("rliFatura%1").arg(g + 1), x0 + x, 0, x0 + x, h));
    }
    // Below six instalments there is a single row, and the turned title has just 27 - 3 = 24 units
    // to run in, hence the short form.
    Girado(b, QStringLiteral("rllTituloFatura"), x0 + 6, 1, h - 3, total < 6 ? QStringLiteral("DUPL") : QStringLiteral("DUPLICATA"));
    for (int g = 0; g < 5; ++g) {
        Rotulo(b, QStringLiteral("rllCabFatura%1").arg(g + 1), x0 + 35 + 193 * g, 2, 188, S("NÚMERO          VENCIMENTO          VALOR"), 5, 10);
    }
    // All fifteen sets of controls are created, and those without an instalment stay empty and
    // hidden. Filling goes across and then down: the sixth, i = 5, lands in group 0 of row 1, at y
    // 24.
    for (int i = 0; i < 15; ++i) {
        const int g = i % 5;
        const int r = i / 5;
        const double y = 15 + 12 * r - 3;
        const TDupCollectionItem* dup = i < qtd ? n.Cobr.Dup.Items(i) : nullptr;
        TControle& num = Rotulo(b, QStringLiteral("rllFatNum%1").arg(i + 1), x0 + 35 + 193 * g, y, 70, dup ? dup->nDup : QString(), 7, 0);
        TControle& data = Rotulo(b, QStringLiteral("rllFatData%1").arg(i + 1), x0 + 106 + 193 * g, y, 57,
                                 dup ? Data(dup->dVenc) : QString(), 7, 0, false, TAlinhamento::Direita);
        TControle& valor = Rotulo(b, QStringLiteral("rllFatValor%1").arg(i + 1), x0 + 162 + 193 * g, y, 60,
                                  dup ? Dinheiro(dup->vDup) : QString(), 7, 0, false, TAlinhamento::Direita);
        num.visivel = data.visivel = valor.visivel = dup != nullptr;
    }
    b.visivel = total > 0;
}

void TfrlDANFeRLPaisagem::MontarImposto()
{
    const TNFe& n = *fpNFe;
    const TICMSTot& t = n.Total.ICMSTot;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbImposto"), TTipoBandaControles::Titulo, 2 * a + 2);
    // Row 1: with approximate taxes the dividers stand 152 apart from 638; without, 190 apart from 789.
    const bool comTributos = t.vTotTrib > plat::Decimal(0);
    const double d1 = comTributos ? 182 : 219, d2 = comTributos ? 334 : 409, d3 = comTributos ? 486 : 599;
    QList<TCelula> linha1{{32, d1, S("BASE DE CÁLCULO DO ICMS"), QStringLiteral("rllBaseICMS"), Dinheiro(t.vBC), TAlinhamento::Direita},
                          {d1, d2, QStringLiteral("VALOR DO ICMS"), QStringLiteral("rllValorICMS"), Dinheiro(t.vICMS), TAlinhamento::Direita},
                          {d2, d3, S("BASE CÁLC. ICMS SUBSTITUIÇÃO"), QStringLiteral("rllBaseICMSST"), Dinheiro(t.vBCST), TAlinhamento::Direita}};
    // With approximate taxes the row has six cells, otherwise five that share the same room. Both
    // forms end at 789, so the products total keeps its place, above the note's total. The control
    // rllTotalTributos exists only in the first case.
    if (comTributos) {
        linha1 << TCelula{d3, 638, S("VALOR DO ICMS SUBSTITUIÇÃO"), QStringLiteral("rllValorICMSST"), Dinheiro(t.vST), TAlinhamento::Direita};
        linha1 << TCelula{638, 789, QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS"), QStringLiteral("rllTotalTributos"), Dinheiro(t.vTotTrib),
                          TAlinhamento::Direita};
    } else {
        linha1 << TCelula{d3, 789, S("VALOR DO ICMS SUBSTITUIÇÃO"), QStringLiteral("rllValorICMSST"), Dinheiro(t.vST), TAlinhamento::Direita};
    }
    linha1 << TCelula{789, kBanda, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), QStringLiteral("rllTotalProdutos"), Dinheiro(t.vProd),
                      TAlinhamento::Direita};
    Caixa(b, QStringLiteral("RLDraw29"), m_x0, 0, a, S("CÁLCULO\nDO IMPOSTO"),
          {linha1,
           {{32, 182, QStringLiteral("VALOR DO FRETE"), QStringLiteral("rllValorFrete"), Dinheiro(t.vFrete), TAlinhamento::Direita},
            {182, 334, QStringLiteral("VALOR DO SEGURO"), QStringLiteral("rllValorSeguro"), Dinheiro(t.vSeg), TAlinhamento::Direita},
            {334, 486, QStringLiteral("DESCONTO"), QStringLiteral("rllDescontos"), Dinheiro(t.vDesc), TAlinhamento::Direita},
            {486, 638, S("OUTRAS DESPESAS ACESSÓRIAS"), QStringLiteral("rllAcessorias"), Dinheiro(t.vOutro), TAlinhamento::Direita},
            {638, 789, QStringLiteral("VALOR DO IPI"), QStringLiteral("rllValorIPI"), Dinheiro(t.vIPI), TAlinhamento::Direita},
            {789, kBanda, QStringLiteral("VALOR TOTAL DA NOTA"), QStringLiteral("rllValorTotal"), Dinheiro(t.vNF), TAlinhamento::Direita}}});
}

void TfrlDANFeRLPaisagem::MontarTransp()
{
    const TNFe& n = *fpNFe;
    const TTransp& t = n.Transp;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbTransp"), TTipoBandaControles::Titulo, 3 * a + 2 + 2);
    const bool temVol = t.Vol.Count() > 0;
    // No volume leaves a null pointer and an empty list; value(i) past the end of a list returns
    // an empty string, so the cells print blank.
    const TVolCollectionItem* v = temVol ? t.Vol.Items(0) : nullptr;
    // The order here is a contract: the cells below take the texts by index, and
    // VolumesSeguintesA4 pairs them with the list of names given at the end. A new field has to be
    // added in all three places.
    auto textos = [](const TVolCollectionItem& v) {
        return QStringList{QString::number(v.qVol), v.esp, v.marca, v.nVol, FormatarNumeroBrasil(v.pesoB, 3),
                           FormatarNumeroBrasil(v.pesoL, 3)};
    };
    const QStringList volume = v ? textos(*v) : QStringList();
    bool ok = false;
    // The wording of the freight mode depends on the layout version, so the note's number is
    // turned into the enumeration first.
    const TvovVersaoDF versao = DblToVersaoDF(ok, n.infNFe.Versao());
    Caixa(b, QStringLiteral("rliTransp"), m_x0, 0, a, QStringLiteral("TRANSPORTADOR\nVOL. TRANSP."),
          {{{32, 500, S("RAZÃO SOCIAL"), QStringLiteral("rllTransNome"), t.Transporta.xNome},
            {500, 616, QStringLiteral("FRETE POR CONTA"), QStringLiteral("rllTransModFrete"), ModalidadeFreteToDescricao(t.modFrete, versao)},
            {616, 693, S("CÓDIGO ANTT"), QStringLiteral("rllTransCodigoANTT"), t.veicTransp.RNTC},
            {693, 773, S("PLACA DO VEÍCULO"), QStringLiteral("rllTransPlaca"), t.veicTransp.placa},
            {773, 806, QStringLiteral("UF"), QStringLiteral("rllTransUFPlaca"), t.veicTransp.UF},
            {806, kBanda, QStringLiteral("CNPJ / CPF"), QStringLiteral("rllTransCNPJ"),
             t.Transporta.CNPJCPF.trimmed().isEmpty() ? QString() : FormatarCNPJouCPF(t.Transporta.CNPJCPF)}},
           {{32, 500, S("ENDEREÇO"), QStringLiteral("rllTransEndereco"), t.Transporta.xEnder},
            {500, 773, S("MUNICÍPIO"), QStringLiteral("rllTransCidade"), t.Transporta.xMun},
            {773, 806, QStringLiteral("UF"), QStringLiteral("rllTransUF"), t.Transporta.UF},
            {806, kBanda, S("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllTransIE"), t.Transporta.IE}},
           {{32, 123, QStringLiteral("QUANTIDADE"), QStringLiteral("rllTransQTDE"), volume.value(0)},
            {123, 290, S("ESPÉCIE"), QStringLiteral("rllTransEspecie"), volume.value(1)},
            {290, 500, QStringLiteral("MARCA"), QStringLiteral("rllTransMarca"), volume.value(2)},
            {500, 615, S("NUMERAÇÃO"), QStringLiteral("rllTransNumeracao"), volume.value(3)},
            {615, 806, QStringLiteral("PESO BRUTO"), QStringLiteral("rllTransPesoBruto"), volume.value(4), TAlinhamento::Direita},
            {806, kBanda, S("PESO LÍQUIDO"), QStringLiteral("rllTransPesoLiq"), volume.value(5), TAlinhamento::Direita}}},
          3 * a + 2);
    // Each further volume on a line of its own; the frame and its full-height lines follow.
    b.altura += VolumesSeguintesA4(t, b, QStringLiteral("rliTransp"),
                                   {QStringLiteral("rllTransQTDE"), QStringLiteral("rllTransEspecie"), QStringLiteral("rllTransMarca"),
                                    QStringLiteral("rllTransNumeracao"), QStringLiteral("rllTransPesoBruto"),
                                    QStringLiteral("rllTransPesoLiq")},
                                   textos);
}

// Builds the item grid: the repeated column header, and a sub-detail band that prints two bands
// per item, the row and its additional information. One column table gives header and rows their
// positions, so captions and values stay aligned. m_comDesconto and m_totalLiquido are settled
// here and the latter is read again for each row.
void TfrlDANFeRLPaisagem::MontarItens()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const double x0 = m_x0;
    TBandaControles& c = NovaBanda(QStringLiteral("rlbCabecalhoItens"), TTipoBandaControles::CabecalhoColunas, 35);
    Rotulo(c, QStringLiteral("rllCabItens"), x0, 0, kBanda, S("DADOS DO PRODUTO / SERVIÇOS"), 5, 10, true);
    c.adicionar(TControle::Preenchimento(QStringLiteral("rllCinza"), x0, 9, kBanda, 26, QColor(0xDD, 0xDD, 0xDD)));
    c.adicionar(TControle::Quadro(QStringLiteral("rllborda"), x0, 9, kBanda, 26));
    // The left panel: code, EAN (with ExibeEAN) and description.
    const double lc = d.LarguraCodProd;
    const bool ean = d.ExibeEAN();
    const double xEan = lc + 2;
    // With a code column of 54 the description starts at 56, or at 130 when the EAN's 72 units and
    // its gaps come between. It ends just before 363, so its width falls from 304 to 230; a wider
    // code column is paid for by the description as well.
    const double xDesc = ean ? xEan + 72 + 2 : lc + 2;
    auto cab = [&](const QString& nome, double x, double w, const QString& texto) {
        TControle& t = Rotulo(c, nome, x0 + x, 12, w, texto, 5, 10, false, TAlinhamento::Centro);
        t.tipo = TTipoControle::Memo;
        t.altura = 22;
        return &t;
    };
    cab(QStringLiteral("lblCodigo"), 0, lc, S("CÓDIGO DO PROD. / SERV."));
    c.adicionar(TControle::Linha(QStringLiteral("rliCodigo"), x0 + lc + 2, 9, x0 + lc + 2, 35));
    if (ean) {
        cab(QStringLiteral("lblEAN"), xEan, 72, QStringLiteral("EAN"));
        c.adicionar(TControle::Linha(QStringLiteral("rliEAN"), x0 + xEan + 72, 9, x0 + xEan + 72, 35));
    }
    cab(QStringLiteral("lblDescricao"), xDesc, 363 - xDesc - 3, S("DESCRIÇÃO DO PRODUTO / SERVIÇO"));
    c.adicionar(TControle::Linha(QStringLiteral("rliPainel"), x0 + 363, 9, x0 + 363, 35));
    // The right panel's columns, 1 unit right of the left one: divider, field x and width, captions.
    m_comDesconto = d.ManterColunaDesconto(fpNFe->Total.ICMSTot.vDesc);
    // The net total needs the discount column, and needs it to hold amounts: with percentages, or
    // without the column, it is off. When it is on, the captions of txtValorTotal and
    // txtValorDesconto change to match the values PreencherItemA4 puts there.
    m_totalLiquido = d.ImprimeTotalLiquido && m_comDesconto && !d.ImprimeDescPorPercentual;
    struct TColuna {
        const char* nome;
        double divisor, x, w;
        QString cabecalho;
        TAlinhamento a;
    };
    const auto D = TAlinhamento::Direita;
    const auto C = TAlinhamento::Centro;
    // Positions count from xr, 364 units right of the bands' edge, and the last column ends at 633
    // so that 364 + 633 reaches 997. The entries at index 4, 5 and 6 are changed by position
    // further down, so a column inserted before them shifts those indexes.
    QList<TColuna> colunas = {
        {"txtNCM", 0, 1, 43, QStringLiteral("NCM / SH"), C},
        {"txtCST", 45, 46, 24, fpNFe->Emit.CRT == crtSimplesNacional ? QStringLiteral("CSOSN") : QStringLiteral("CST"), C},
        {"txtCFOP", 71, 72, 22, QStringLiteral("CFOP"), C},
        {"txtUnidade", 95, 96, 27, QStringLiteral("UNID."), C},
        {"txtQuantidade", 124, 125, 51, QStringLiteral("QUANT."), D},
        {"txtValorUnitario", 180, 182, 62, S("VALOR\nUNITÁRIO"), D},
        {"txtValorTotal", 244, 247, 43, m_totalLiquido ? QStringLiteral("VALOR\nDESCONTO") : QStringLiteral("VALOR\nTOTAL"), D},
        {"txtValorDesconto", 292, 293, 55,
         d.ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)\nDESCONTO") : m_totalLiquido ? S("VALOR\nLÍQUIDO") : QStringLiteral("VALOR\nDESCONTO"),
         D},
        {"txtBaseICMS", 349, 350, 57, S("BASE\nCÁLC. ICMS"), D},
        {"txtValorICMS", 408, 409, 38, QStringLiteral("VALOR\nI.C.M.S."), D},
        {"txtBaseICMSST", 448, 449, 50, QStringLiteral("BASE CALC\nICMS S.T."), D},
        {"txtValorICMSST", 500, 501, 40, QStringLiteral("VALOR\nICMS S.T."), D},
        {"txtValorIPI", 542, 543, 37, QStringLiteral("VALOR\nI.P.I."), D},
        {"txtAliqICMS", 581, 582, 23, QStringLiteral("ICMS"), D},
        {"txtAliqIPI", 606, 607, 25, QStringLiteral("IPI"), D},
    };
    if (!m_comDesconto) {
        // Without the discount column its room is shared by quantity, unit value and total.
        const double q = 128, f = 348;
        // From 128 to 348, less 12 for the gaps, 208 units are shared: 69 each after cutting the
        // fraction. Unit value then starts at 201 and total at 274; 274 + 69 is 343, so the last
        // column takes the rest and gets 74, ending just before the divider at 349.
        const double w = std::trunc((f - q - 12) / 3);
        colunas[4].x = q;
        colunas[4].w = w;
        const double u = q + w + 4;
        colunas[5].divisor = q + w + 2;
        colunas[5].x = u;
        colunas[5].w = w;
        const double t = u + w + 4;
        colunas[6].divisor = u + w + 2;
        colunas[6].x = t;
        colunas[6].w = t + w == f ? w : f - t;
    }
    const double xr = x0 + 364;
    for (const TColuna& col : colunas) {
        const bool visivel = m_comDesconto || QLatin1String(col.nome) != QLatin1String("txtValorDesconto");
        // The longer caption gets a smaller size to fit its column of 24 units.
        const bool csosn = col.cabecalho == QLatin1String("CSOSN");
        // Caption and divider take the field's name with another prefix: "txtNCM" gives "lblNCM"
        // and "rliNCM". The lookups for the rate columns below depend on this.
        TControle& t = Rotulo(c, QStringLiteral("lbl") + QString::fromLatin1(col.nome).mid(3), xr + col.x, 12, col.w, col.cabecalho,
                              csosn ? 4 : 5, 10, false, TAlinhamento::Centro);
        t.tipo = TTipoControle::Memo;
        t.altura = 22;
        t.visivel = visivel;
        // A divider of 0 marks the first column, whose left edge is the panel line drawn at 363.
        if (col.divisor > 0) {
            TControle l = TControle::Linha(QStringLiteral("rli") + QString::fromLatin1(col.nome).mid(3), xr + col.divisor, 9, xr + col.divisor, 35);
            l.visivel = visivel;
            c.adicionar(l);
        }
    }

    // "ALÍQUOTAS" once over both rate columns, above a short rule, their own captions under it: in a
    // column each it broke over three lines.
    TControle& aliquotas = Rotulo(c, QStringLiteral("lblAliquotas"), xr + 582, 11, 633 - 582 - 1, S("ALÍQUOTAS"), 5, 10, false, C);
    aliquotas.tipo = TTipoControle::Memo;
    aliquotas.altura = 8;
    for (const char* nome : {"lblAliqICMS", "lblAliqIPI"}) {
        TControle& t = *c.controle(QString::fromLatin1(nome));
        t.y = 19.5;
        t.altura = 8;
    }
    c.adicionar(TControle::Linha(QStringLiteral("rliAliquotas"), xr + 581, 19, xr + 633, 19));
    // The divider between the two rates starts at the short rule and runs 16 units down to the
    // frame's bottom at 35. From 9, like the others, it would cut through the shared caption.
    c.controle(QStringLiteral("rliAliqIPI"))->y = 19;
    c.controle(QStringLiteral("rliAliqIPI"))->altura = 35 - 19;

    TBandaControles& sub = NovaBanda(QStringLiteral("subItens"), TTipoBandaControles::SubDetalhe, 0);
    // Sets the zero-based item index as a side effect of asking for a record, before the rows for
    // it are prepared. The call that ends the loop leaves fNumItem one past the last item, so it
    // must not be used as an index afterwards.
    sub.registroSub = [this](int r) {
        fNumItem = r - 1;
        return r <= fpNFe->Det.Count();
    };
    const double h = d.Fonte().Nome == nfCourierNew ? 10 : 11;
    TBandaControles itens;
    itens.nome = QStringLiteral("rlbItens");
    itens.altura = h;
    TControle fundo = TControle::Preenchimento(QStringLiteral("FundoItem"), x0, 0, kBanda, h, fpCorDestaqueProdutos);
    fundo.esticar = true;
    fundo.visivel = false;
    itens.adicionar(fundo);
    TControle borda = TControle::Quadro(QStringLiteral("LinhaItem"), x0, 0, kBanda, h);
    borda.esticar = true;
    itens.adicionar(borda);
    // Tag 705 is not one that Fontes resizes, so the row's cells take the chosen face and keep 7
    // points.
    Rotulo(itens, QStringLiteral("txtCodigo"), x0 + 1, 0, lc, QString(), 7, 705);
    // Created even when the EAN is off, because PreencherItem writes to it for each item without
    // checking; it is then simply not shown.
    TControle& eanCampo = Rotulo(itens, QStringLiteral("txtEAN"), x0 + xEan + 1, 0, 70, QString(), 7, 705);
    eanCampo.visivel = ean;
    TControle& desc = Rotulo(itens, QStringLiteral("rlmDescricao"), x0 + xDesc + 2, 0, 363 - xDesc - 3, QString(), 7, 705);
    desc.tipo = TTipoControle::Memo;
    // The description can need several lines, so it may grow; shading and frame are set to stretch
    // so that they cover the taller row.
    desc.cresce = true;
    for (const TColuna& col : colunas)
        Rotulo(itens, QString::fromLatin1(col.nome), xr + col.x, 0, col.w, QString(), 7, 705, false, col.a).visivel =
            m_comDesconto || QLatin1String(col.nome) != QLatin1String("txtValorDesconto");
    itens.antesDeImprimir = [this](TBandaControles& b, plat::TEstadoImpressao&, bool&) { PreencherItem(b); };

    TBandaControles info;
    info.nome = QStringLiteral("RLBandInfAd");
    info.altura = 15;
    // The frame starts one unit above its band, so its top edge falls on the row's lower edge
    // instead of making a second line below it.
    TControle quadro = TControle::Quadro(QStringLiteral("LinhaInfAd"), x0, -1, kBanda, 16);
    quadro.esticar = true;
    info.adicionar(quadro);
    TControle& memo = Rotulo(info, QStringLiteral("RLMemoInfAd"), x0 + 2, 1, kBanda - 4, QString(), 6, 0);
    memo.tipo = TTipoControle::Memo;
    memo.cresce = true;
    // Kept for TirarCanhoto, which adds the strip's width to it for the pages that follow.
    fTamanhoBandInf = int(kBanda);
    info.antesDeImprimir = [this](TBandaControles& b, plat::TEstadoImpressao&, bool& imprimir) {
        const QString t = b.controle(QStringLiteral("RLMemoInfAd"))->texto;
        imprimir = !t.isEmpty() && fpDANFe->ExibeInforAdicProduto == infSeparadamente;
    };
    // The list receives copies, so later changes must go through bandasSub and not the local
    // bands. The order matters: TirarCanhoto takes the row at index 0 and the information at index
    // 1, and PreencherItem writes to index 1.
    sub.bandasSub = {itens, info};
}

void TfrlDANFeRLPaisagem::PreencherItem(TBandaControles& b)
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const TNFe& n = *fpNFe;
    const TProd& p = n.Det.Items(fNumItem)->Prod;
    // The code column shows cProd as it is; the EAN has its own column.
    b.controle(QStringLiteral("txtCodigo"))->texto = p.cProd;
    b.controle(QStringLiteral("txtEAN"))->texto = p.cEAN;
    const QString info = PreencherItemA4(d, n, fNumItem, m_totalLiquido, b);
    // The information band comes after the row, so its text is set while the row is being
    // prepared. It is replaced for every item, an empty text included, so one item's information
    // cannot appear under the next; the band's own hook then skips it when empty.
    banda(QStringLiteral("subItens"))->bandasSub[1].controle(QStringLiteral("RLMemoInfAd"))->texto = info;
    // The 2nd, 4th … rows shaded.
    b.controle(QStringLiteral("FundoItem"))->visivel = d.AlternaCoresProdutos && fNumItem % 2 == 1;
}

void TfrlDANFeRLPaisagem::MontarISSQN()
{
    const TNFe& n = *fpNFe;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbISSQN"), TTipoBandaControles::RodapePagina, a + 3);
    Caixa(b, QStringLiteral("rliISSQN"), m_x0, 0, a, QStringLiteral("ISSQN"),
          {{{32, 273, S("INSCRIÇÃO MUNICIPAL"), QStringLiteral("rllISSQNInscricao"), n.Emit.IM},
            {273, 514, S("VALOR TOTAL DOS SERVIÇOS"), QStringLiteral("rllISSQNValorServicos"), Dinheiro(n.Total.ISSQNtot.vServ),
             TAlinhamento::Direita},
            {514, 756, S("BASE DE CÁLCULO DO ISSQN"), QStringLiteral("rllISSQNBaseCalculo"), Dinheiro(n.Total.ISSQNtot.vBC),
             TAlinhamento::Direita},
            {756, kBanda, QStringLiteral("VALOR DO ISSQN"), QStringLiteral("rllISSQNValorISSQN"), Dinheiro(n.Total.ISSQNtot.vISS),
             TAlinhamento::Direita}}});
    // A municipal registration or a services total above zero is enough to show the box.
    b.visivel = !n.Emit.IM.isEmpty() || n.Total.ISSQNtot.vServ > plat::Decimal(0);
    // A page footer would repeat on each page; this one is held back after page 1.
    b.antesDeImprimir = [](TBandaControles&, plat::TEstadoImpressao& e, bool& imprimir) { imprimir = e.pagina == 1; };
}

void TfrlDANFeRLPaisagem::MontarDadosAdicionais()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const double x0 = m_x0;
    {
        // What the footer's memo has no room for goes on after the last item.
        TBandaControles& b = NovaBanda(QStringLiteral("rlbContinuacaoInformacoesComplementares"), TTipoBandaControles::Resumo, 39);
        Rotulo(b, QStringLiteral("rllContinuacao"), x0, 3, kBanda, S("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), 5, 0, true);
        TControle quadro = TControle::Quadro(QStringLiteral("rliContinuacao"), x0, 14, kBanda, 25);
        quadro.esticar = true;
        b.adicionar(quadro);
        TControle& m = Rotulo(b, QStringLiteral("rlmContinuacaoDadosAdicionais"), x0 + 4, 17, kBanda - 8, QString(), 7, 20);
        m.tipo = TTipoControle::Memo;
        m.altura = 20;
        m.familia = QStringLiteral("Times New Roman");
        m.cresce = true;
        // Hidden until DividirDadosAdicionais finds text left over.
        b.visivel = false;
        b.antesDeImprimir = [this](TBandaControles&, plat::TEstadoImpressao& e, bool&) {
            // Unless the printout allows it on page 1, a continuation that would start there asks
            // for a new page first. On a later page it follows the items directly.
            if (!fpDANFe->ImprimeContinuacaoDadosAdicionaisPrimeiraPagina && e.pagina == 1)
                e.novaPagina = true;
        };
    }
    TBandaControles& b = NovaBanda(QStringLiteral("rlbDadosAdicionais"), TTipoBandaControles::RodapePagina, 130);
    b.adicionar(TControle::Quadro(QStringLiteral("rliDadosAdicionais"), x0, 4, kBanda, 112));
    b.adicionar(TControle::Linha(QStringLiteral("rliDadosAdicionais0"), x0 + kTituloColuna, 4, x0 + kTituloColuna, 116));
    b.adicionar(TControle::Linha(QStringLiteral("rliDadosAdicionais1"), x0 + 724, 4, x0 + 724, 116));
    Girado(b, QStringLiteral("rllDadosAdicionais"), x0 + 6, 5, 109, S("DADOS\nADICIONAIS"));
    Rotulo(b, QStringLiteral("rllInfComplementares"), x0 + 35, 6, 683, S("INFORMAÇÕES COMPLEMENTARES"), 5, 10);
    Rotulo(b, QStringLiteral("rllReservadoFisco"), x0 + 727, 6, 262, QStringLiteral("RESERVADO AO FISCO"), 5, 10);
    // Tag 20 goes with the face set below: Fontes leaves these memos in Times New Roman unless
    // Courier New is chosen. The height of 92 from y 16 ends at 108, inside the frame that closes
    // at 116, and is the limit by which the text is split.
    TControle& m = Rotulo(b, QStringLiteral("rlmDadosAdicionais"), x0 + 36, 16, 683, d.ManterInformacoesDadosAdicionais(*fpNFe), 7, 20);
    m.tipo = TTipoControle::Memo;
    m.altura = 92;
    m.familia = QStringLiteral("Times New Roman");
    TControle& f = Rotulo(b, QStringLiteral("rlmDadosFisco"), x0 + 727, 16, 262, fpNFe->procNFe.xMsg, 7, 20);
    f.tipo = TTipoControle::Memo;
    f.altura = 92;
    f.familia = QStringLiteral("Times New Roman");
    // The homologation mark over the complementary information only, never across the divider into
    // the authority's area (fitted to the cell once the fonts are set).
    TControle& h = Rotulo(b, QStringLiteral("rllHomologacao"), x0 + kTituloColuna, 50, 724 - kTituloColuna,
                          S("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), 14, 0, true, TAlinhamento::Centro);
    h.cor = QColor(0x80, 0x80, 0x80);
    h.visivel = fpNFe->Ide.tpAmb == taHomologacao;
    Rotulo(b, QStringLiteral("rllUsuario"), x0, 118, 500, d.Usuario.isEmpty() ? QString()
                                                           : S("DATA / HORA DA IMPRESSÃO: ") +
                                                                 QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                                                                 QStringLiteral(" - ") + d.Usuario,
           5, 0);
    Rotulo(b, QStringLiteral("rllSistema"), x0 + 500, 118, kBanda - 500, d.Sistema, 5, 0, false, TAlinhamento::Direita);
    b.antesDeImprimir = [this](TBandaControles&, plat::TEstadoImpressao& e, bool& imprimir) {
        // This footer and the ISSQN box print on page 1 alone, so TirarCanhoto does not need to
        // adjust either of them. It is called from here because the bands it changes must already
        // have served page 1 in their narrow form.
        imprimir = e.pagina == 1;
        if (imprimir)
            TirarCanhoto();
    };
}

// Turns the layout of page 1 into that of the following pages: the strip is hidden, bands that
// stood to its right move to the left edge, and its width goes to the frames, the description and
// the key box. The bands are changed in place, so it must run once per preparation; a second pass
// would shift and widen them again.
void TfrlDANFeRLPaisagem::TirarCanhoto()
{
    if (m_canhotoRetirado)
        return;
    m_canhotoRetirado = true;
    // The width gained is 57 + 16 = 73 on either side, but the shift is 73 only for a strip on the
    // left and 0 for one on the right. A full frame thus goes from 997 to 1070 units wide,
    // starting at 0 in both cases.
    const double w = kLarguraCanhoto + kLarguraDivisao;
    const double desloca = m_x0;  // the bands move to the left edge when the strip was on the left
    auto mover = [desloca](TBandaControles& b) {
        for (TControle& c : b.controles)
            c.x -= desloca;
    };
    // The header: the strip goes, the key box and the lower box take its width.
    TBandaControles& cab = *banda(QStringLiteral("rlbEmitente"));
    static const char* const canhoto[] = {"pnlCanhoto", "rllRecebemosDe", "rllResumo", "rliCanhoto1", "rliCanhoto2", "rliCanhoto3",
                                          "rllDataRecebimento", "rllIdentificacao", "rllNFe", "rllNumNF0", "rllSERIE0", "rliDivisao"};
    // The lookup is checked because rllResumo exists only when the receipt summary is on.
    for (const char* nome : canhoto)
        if (TControle* c = cab.controle(QString::fromLatin1(nome)))
            c->visivel = false;
    for (TControle& c : cab.controles) {
        bool doCanhoto = false;
        for (const char* nome : canhoto)
            doCanhoto = doCanhoto || c.nome == QLatin1String(nome);
        if (!doCanhoto)
            c.x -= desloca;
    }
    // The key box keeps its left edge at 636 and grows from 361 to 434; the frame below it grows
    // to the full 1070.
    for (const char* nome : {"rliChave", "rliChave2", "rliChave3", "rliNatOpe", "rliNatOpe1"})
        cab.controle(QString::fromLatin1(nome))->largura += w;
    // The barcodes and texts keep their width and move half the gain to stay centred in the wider
    // box. The division is between integers, so 73 gives 36.
    for (const char* nome : {"rllDadosVariaveis1a", "rllDadosVariaveis1b", "rlbCodigoBarras", "rlbCodigoBarrasFS", "rllXmotivo"})
        cab.controle(QString::fromLatin1(nome))->x += int(w) / 2;
    // The banners under the header.
    for (const char* nome : {"rlbCanceladaDenegada", "rlbAvisoContingencia"}) {
        TBandaControles& aviso = *banda(QString::fromLatin1(nome));
        mover(aviso);
        // The texts are widened along with the grey fill, so centred wording is centred over the
        // new width.
        for (TControle& c : aviso.controles)
            c.largura += w;
    }
    // The continuation of the additional data.
    TBandaControles& continuacao = *banda(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    mover(continuacao);
    for (TControle& c : continuacao.controles)
        c.largura += w;
    // The item grid: the frame, grey strip and left panel grow, the right panel moves.
    TBandaControles& itensCab = *banda(QStringLiteral("rlbCabecalhoItens"));
    mover(itensCab);
    // Compared after mover, when positions count from 0 again. The panel line at 363 and the
    // columns to its right move by 73, which is exactly what the description gains; the unit
    // subtracted below leaves room for rounding.
    const double limitePainel = 363;
    for (TControle& c : itensCab.controles) {
        if (c.nome == QLatin1String("rllborda") || c.nome == QLatin1String("rllCinza") || c.nome == QLatin1String("rllCabItens"))
            c.largura += w;
        else if (c.nome == QLatin1String("lblDescricao"))
            c.largura += w;
        else if (c.x >= limitePainel - 1)
            c.x += w;
    }
    TBandaControles& sub = *banda(QStringLiteral("subItens"));
    TBandaControles& linha = sub.bandasSub[0];
    mover(linha);
    for (TControle& c : linha.controles) {
        // The same rule as for the captions, so the columns of header and rows still meet.
        if (c.nome == QLatin1String("FundoItem") || c.nome == QLatin1String("LinhaItem") || c.nome == QLatin1String("rlmDescricao"))
            c.largura += w;
        else if (c.x >= limitePainel - 1)
            c.x += w;
    }
    // The information line: stub + cutting line + the width it had.
    TBandaControles& info = sub.bandasSub[1];
    mover(info);
    // 73 + 997 makes 1070, and the memo stays 4 units narrower than its frame. The widths are set
    // from the stored value, not added to the present one.
    info.controle(QStringLiteral("LinhaInfAd"))->largura = w + fTamanhoBandInf;
    info.controle(QStringLiteral("RLMemoInfAd"))->largura = w + fTamanhoBandInf - 4;
    fundoPagina.first().x -= desloca;
}

// Applies the printout's font settings to the finished bands. A control's tag says how far they
// reach: 3 and 70 take the size and weight of the common fields, 0 loses a point in Courier New,
// 20 keeps its own face unless that is Courier New, and the other tags change face only.
void TfrlDANFeRLPaisagem::Fontes()
{
    const TFonte& f = fpDANFe->Fonte();
    const QString face = f.NomeDaFace();
    // One point above the setting: the default 8 gives 9 for tag 70, while tag 3 loses a point
    // again below and ends at 8.
    const double demais = f.TamanhoFonteDemaisCampos + 1;
    auto ajustar = [&](TBandaControles& b) {
        const bool fatura = b.nome == QLatin1String("rlbFatura");
        for (TControle& c : b.controles) {
            if (c.tipo != TTipoControle::Rotulo && c.tipo != TTipoControle::Memo)
                continue;
            // The instalment texts are only ever reduced: their 7 points stay when the result is
            // 9, and drop to 6 when the setting is 5.
            if (c.tag == 3 || c.tag == 70 || (fatura && c.pontos > demais)) {
                c.pontos = demais;
                c.negrito = f.Negrito;
            }
            // Courier New is wider than the other faces, so untagged texts give up a point to stay
            // within their cells.
            if (f.Nome == nfCourierNew) {
                c.familia = face;
                if (c.tag == 0 || c.tag == 3)
                    c.pontos -= 1;
            } else if (c.tag != 20) {
                c.familia = face;
                if (c.tag == 3)
                    c.pontos -= 1;
            }
            if ((c.tag == 3 || c.tag == 70) && c.tipo == TTipoControle::Rotulo) {
                // The size has changed, so the height is measured again and the control is moved
                // to end where it did before: with a base of 30 and a new height of 14 it starts
                // at 16. Otherwise larger values would sink below the row's bottom line.
                const double base = c.base();
                c.altura = plat::AlturaLinhaUnidades(c);
                c.y = base - c.altura;
                // Only the width of left-aligned texts is reduced; for the other alignments a
                // narrower control would move the text itself.
                if (c.alinhamento == TAlinhamento::Esquerda)
                    c.largura -= fpAuxDiferencaPDF;
            }
        }
    };
    for (TBandaControles& b : bandas) {
        ajustar(b);
        // The item row and its information line are not in bandas but inside the sub-detail band,
        // so they need this pass of their own.
        for (TBandaControles& sb : b.bandasSub)
            ajustar(sb);
    }
    if (f.Nome == nfCourierNew) {
        TControle& num = *controle(QStringLiteral("rllNumNF1"));
        // Together with the point lost in the loop, the note number goes from 9 to 6 here, and is
        // lowered a unit to make up for the smaller type.
        num.pontos -= 2;
        num.y += 1;
    }
    // Name and address have sizes of their own and are set last, because the loop has just resized
    // the address by its tag and, in Courier New, the name too.
    controle(QStringLiteral("rlmEmitente"))->pontos = f.TamanhoFonteRazaoSocial;
    TControle& end = *controle(QStringLiteral("rlmEndereco"));
    // An address size below 1 means no size was chosen, and 7 points are used.
    end.pontos = f.TamanhoFonteEndereco < 1 ? 7 : f.TamanhoFonteEndereco;
}
