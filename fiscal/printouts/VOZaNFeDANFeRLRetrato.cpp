/*
 * Builds the A4 portrait DANFE, the printed summary of a Brazilian NF-e, as a list of bands filled
 * with absolutely placed controls. Before printing, the report callback rebuilds everything from
 * the note (fpNFe) and the settings (fpDANFe): the builders append their bands, then later steps
 * find bands and controls by name to set status, columns, fonts and overflow text. Those steps
 * depend on each other, so their order in Montar matters. While pages print, band callbacks fill
 * the item rows, keep the stub to page 1, switch later pages to a continuation header and place
 * the watermark.
 */
#include "VOZaNFeDANFeRLRetrato.h"

#include "ControlesDFe.h"
#include "DFeReportFortes.h"
#include "VOZaNFeDANFeRLClass.h"
#include "VOZaSATExtratoFortesBarras.h"

#include <VOZaDFeUtil.h>
#include <VOZaNFe.h>
#include <VOZaValidador.h>
#include <vovConversao.h>
#include <vovConversaoNFe.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <QDateTime>
#include <QFileInfo>

using plat::TAlinhamento;
using plat::TBandaControles;
using plat::TControle;
using plat::TTipoBandaControles;
using plat::TTipoControle;

namespace {

const QColor kCinzaTitulo(0xDD, 0xDD, 0xDD);
const QString kPortal = QStringLiteral("www.nfe.fazenda.gov.br/portal");

// Decodes a UTF-8 literal. Captions with accents go through here so that they do not depend on the
// machine's local 8-bit encoding.
QString S(const char* t)
{
    return QString::fromUtf8(t);
}

// Invalid dates and any date up to the year 1900 count as not filled in and give an empty text, so
// the box stays blank instead of showing a placeholder date.
QString Data(const QDateTime& d)
{
    return d.isValid() && d.date().year() > 1900 ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Same rule for a missing date as Data; a valid one also prints its time to the second.
QString DataHora(const QDateTime& d)
{
    return d.isValid() && d.date().year() > 1900 ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// Money prints with two decimals here; weights use three and call FormatarNumeroBrasil themselves.
QString Dinheiro(const plat::Decimal& v)
{
    return FormatarNumeroBrasil(v, 2);
}

// A caption or value label.
TControle& Rotulo(TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto,
                  double pontos, int tag, bool negrito = false, TAlinhamento a = TAlinhamento::Esquerda)
{
    // The height goes in as 0 because it is measured two lines below, once the font and size are
    // in the control to measure with.
    TControle c = TControle::Rotulo(nome, x, y, w, 0, texto, pontos, negrito, a);
    // The tag tells Fontes how to treat the text: 703 takes the configured size and bold, 0 and
    // 704 lose a point under Courier New, and 20 keeps its own face unless Courier New is chosen.
    c.tag = tag;
    c.altura = plat::AlturaLinhaUnidades(c);
    return b.adicionar(c);
}

// Unlike Rotulo, the height is the caller's and is not measured, so a caller that passes 0 has to
// set it afterwards, as the issuer's address does.
TControle& Memo(TBandaControles& b, const QString& nome, double x, double y, double w, double h, const QString& texto,
                double pontos, int tag, bool negrito = false, TAlinhamento a = TAlinhamento::Esquerda)
{
    TControle c = TControle::Rotulo(nome, x, y, w, h, texto, pontos, negrito, a);
    c.tipo = TTipoControle::Memo;
    c.tag = tag;
    return b.adicionar(c);
}

// One cell of a box: a caption at the top of its row and a value resting on its bottom.
struct TCelulaCaixa {
    // Left and right edges in the 740-unit width of the band. A cell's x1 should equal its
    // neighbour's x2, since the divider is drawn at x1.
    double x1, x2;
    QString legenda;
    QString valor;  // name of the value label
    QString texto;
    // Applies to the value; the caption stays left-aligned.
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
};

// A frame of rows of height A; its dividers span exactly their rows.
double Caixa(TBandaControles& b, const QString& quadro, double topo, double A, const QList<QList<TCelulaCaixa>>& linhas,
             double primeiraLegenda = 1)
{
    const int n = int(linhas.size());
    // One unit more than the rows need, so the bottom border lies below the last row: three rows
    // of 30 make a frame 91 high.
    b.adicionar(TControle::Quadro(quadro, 0, topo, 740, n * A + 1));
    for (int r = 0; r < n; ++r) {
        const double y = topo + r * A;
        if (r > 0)
            b.adicionar(TControle::Linha(quadro + QStringLiteral("_h%1").arg(r), 0, y, 740, y));
        for (int i = 0; i < linhas.at(r).size(); ++i) {
            const TCelulaCaixa& c = linhas.at(r).at(i);
            if (i > 0)
                b.adicionar(TControle::Linha(quadro + QStringLiteral("_v%1_%2").arg(r).arg(i), c.x1, y, c.x1, y + A));
            // The caption's name is the value's name plus "_Legenda", which lets other code find
            // it. primeiraLegenda moves the captions of the first row and leaves the others 1 unit
            // below their row's top.
            Rotulo(b, c.valor + QStringLiteral("_Legenda"), c.x1 + 3, y + (r == 0 ? primeiraLegenda : 1), c.x2 - c.x1 - 6,
                   c.legenda, 5, 10);
            // Created at y 0 and then moved, because the height that puts it on the row's bottom
            // is known after Rotulo has measured it. Tag 703 lets Fontes resize it later while
            // keeping that bottom edge.
            TControle& v = Rotulo(b, c.valor, c.x1 + 5, 0, c.x2 - c.x1 - 10, c.texto, 8, 703, true, c.alinhamento);
            v.y = y + A - v.altura;
        }
    }
    // The bottom edge of the frame, from which callers work out their band's height.
    return topo + n * A + 1;
}

// Its height comes from the 6-point font, so callers start their frame at the returned altura + 1
// rather than at a fixed place. Tag 30 keeps size and bold when Fontes changes the face.
TControle& Titulo(TBandaControles& b, const QString& nome, const QString& texto)
{
    return Rotulo(b, nome, 0, 0, 740, texto, 6, 30, true);
}

// A number that is empty or "0" is left out with its comma, and an empty complement with its
// separator. "Rua A", "10", "Sala 2" and a blank give "Rua A, 10 Sala 2"; number "0" gives "Rua A
// Sala 2".
QString Endereco(const QString& xLgr, const QString& nro, const QString& xCpl, const QString& separadorCpl)
{
    QString t = xLgr;
    if (nro != QLatin1String("0") && !nro.isEmpty())
        t += QStringLiteral(", ") + nro;
    if (!xCpl.isEmpty())
        t += separadorCpl + xCpl;
    return t;
}

// A CEP of zero or less means none was given and leaves the field blank.
QString Cep(int cep)
{
    return cep > 0 ? FormatarCEPInteiro(cep) : QString();
}

}  // namespace

// The report has a single main record, the note itself; the items are rows of the subItens band
// with their own record callback. Both lambdas are set once, and the second captures this, so the
// form must stay at its address while a report can run.
TfrlDANFeRLRetrato::TfrlDANFeRLRetrato()
{
    registro = [](int r) { return r <= 1; };
    antesDeImprimir = [this](plat::TFormularioRelatorio&) { RLNFeBeforePrint(); };
}

// Row height of the boxes that follow the AltLinhaComun setting, or 30 when no settings object is
// attached. The pickup, delivery and ISSQN boxes use a fixed 30 instead.
double TfrlDANFeRLRetrato::A() const
{
    return fpDANFe ? fpDANFe->AltLinhaComun : 30;
}

// Appends a band and returns a reference into the list. Another append may move the elements, so
// each builder finishes with one band before it asks for the next.
TBandaControles& TfrlDANFeRLRetrato::NovaBanda(const QString& nome, TTipoBandaControles tipo, double h)
{
    TBandaControles b;
    b.nome = nome;
    b.tipo = tipo;
    b.altura = h;
    bandas.append(b);
    return bandas.last();
}

// LogoEmCima comes last because it overwrites positions that Montar has just set, including those
// of the expanded logo when both options are on.
void TfrlDANFeRLRetrato::RLNFeBeforePrint()
{
    Montar();
    titulo = SoDigitos(fpNFe->infNFe.ID);
    if (fpDANFe->LogoemCima)
        LogoEmCima();
}

void TfrlDANFeRLRetrato::Montar()
{
    // Both lists start empty, so preparing the form again does not double the bands. It also
    // brings back what the callbacks of an earlier run changed, such as bands hidden after page 1.
    bandas.clear();
    fundoPagina.clear();
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TDFeReportFortes::AjustarMargem(*this, d);

    // NovaBanda appends, so the order of these calls is the order of the bands. All of them must
    // run before the steps below, which dereference looked-up bands and controls without a null
    // check.
    MontarCanhoto();
    MontarEmitente();
    MontarDestinatario();
    MontarLocal(QStringLiteral("rlbRetirada"), S("INFORMAÇÕES DO LOCAL DE RETIRADA"), false);
    MontarLocal(QStringLiteral("rlbEntrega"), S("INFORMAÇÕES DO LOCAL DE ENTREGA"), true);
    MontarFaturaReal();
    MontarFatura();
    MontarImposto();
    MontarTransp();
    MontarAvisos();
    MontarItens();
    MontarISSQN();
    MontarDadosAdicionais();

    // The watermark lies on the page behind the bands.
    TControle marca = TControle::Quadro(QStringLiteral("rliMarcaDagua1"), (largura - 327) / 2, 400, 327, 234);
    marca.tipo = TTipoControle::Imagem;
    marca.modo = plat::TModoImagem::Ajustar;
    if (!d.MarcadAgua.isEmpty() && QFileInfo(d.MarcadAgua).isFile())
        marca.imagem.load(d.MarcadAgua);  // a file that is no picture leaves no watermark
    // Stays hidden when no file is set, when the file does not exist or when it could not be
    // loaded.
    marca.visivel = !marca.imagem.isNull();
    // Appended even when hidden: the callbacks of the issuer and additional data bands move the
    // watermark through fundoPagina.first(), which needs an element to be there.
    fundoPagina.append(marca);

    // Footer texts.
    TBandaControles& rodape = *banda(QStringLiteral("rlbDadosAdicionais"));
    TControle& sistema = *rodape.controle(QStringLiteral("rllSistema"));
    sistema.texto = d.Sistema;
    sistema.visivel = !d.Sistema.isEmpty();
    TControle& usuario = *rodape.controle(QStringLiteral("rllUsuario"));
    // The time is taken while the form is built, so every page of one run shows the same moment.
    usuario.texto = S("DATA / HORA DA IMPRESSÃO: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                    QStringLiteral(" - ") + d.Usuario;
    // The print time shares this label, so it disappears too when no user is set.
    usuario.visivel = !d.Usuario.isEmpty();
    rodape.controle(QStringLiteral("rllHomologacao"))->visivel = n.Ide.tpAmb == taHomologacao;

    // Status needs the bands of the issuer and the notices. DefinirColunas adds the grid's
    // captions and fields, so it has to come before Fontes, which sets the face of whatever exists
    // by then.
    Status();
    DefinirColunas();

    // Pre-printed paper: only the variable data print.
    if (d.FormularioContinuo)
        for (const char* nome : {"rllRecebemosDe", "rllResumo", "rllDataRecebimento", "rllIdentificacao", "rllNFe", "rliCanhoto",
                                 "rliCanhoto1", "rliCanhoto2", "rliCanhoto3", "rliDivisao", "rliTipoEntrada", "rllDANFE",
                                 "rllDocumento1", "rllDocumento2", "rllTipoEntrada", "rllTipoSaida", "rllEmitente", "rliLogo",
                                 "rlmEmitente", "rlmEndereco", "rliEmitente", "rllChaveAcesso", "rliChave", "rliChave2",
                                 "rliChave3"})
            if (TControle* c = controle(QString::fromLatin1(nome)))
                c->visivel = false;
    // The logo takes over the issuer box: from 2 to 270 across and 14 to 115 down, within the 273
    // by 117 frame and below its title. Name and address would lie under it, so they are hidden.
    if (d.ExpandeLogoMarca) {
        controle(QStringLiteral("rlmEmitente"))->visivel = false;
        controle(QStringLiteral("rlmEndereco"))->visivel = false;
        TControle& logo = *controle(QStringLiteral("rliLogo"));
        logo.x = 2;
        logo.y = 14;
        logo.largura = 268;
        logo.altura = 101;
        logo.modo = plat::TModoImagem::Esticar;
    }
    // Every text control must exist by now, and everything that measures text comes after: the
    // homologation mark is shrunk and the additional data are split by the final face and size.
    Fontes();
    TControle& homologacao = *controle(QStringLiteral("rllHomologacao"));
    // The mark is centred in the 468 units left of the divider; fitting it to 458 leaves about 5
    // free on each side.
    controlesdfe::EncolherAteCaber(homologacao, homologacao.largura - 10);
    // Runs after DefinirColunas because it replaces some of the captions set there and reads
    // m_comDesconto.
    DefinirCabecalhoItens();
    DividirDadosAdicionais();
    // Last of the moves, so a stub at the foot lands after the additional data band in the list.
    PosicionarCanhoto();
    fpQuantItens = int(n.Det.Count());
}

// ---- stub ----

void TfrlDANFeRLRetrato::MontarCanhoto()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    // Padded with zeros to nine digits: 1234 prints as 000001234. A longer number is not cut.
    const QString numero = S("Nº ") + QString::number(n.Ide.nNF).rightJustified(9, QLatin1Char('0'));
    const QString serie = S("SÉRIE ") + QString::number(n.Ide.serie).rightJustified(3, QLatin1Char('0'));
    // The member is a template that a caller may set beforehand; the default wording is filled in
    // when it is empty. %s marks the place of the issuer's name.
    if (FRecebemoDe.isEmpty())
        FRecebemoDe = S("RECEBEMOS DE %s OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO");
    // Works on a copy, so the template keeps its %s and the next note gets its own issuer's name.
    const QString recebemos = QString(FRecebemoDe).replace(QStringLiteral("%s"), n.Emit.xNome);
    QString resumo;
    // A text from the settings wins over the summary built from issue date, recipient and total.
    // With the option off the summary stays empty.
    if (d.ExibeResumoCanhoto)
        resumo = !d.TextoResumoCanhoto.isEmpty()
                     ? d.TextoResumoCanhoto
                     : S("EMISSÃO: ") + Data(n.Ide.dEmi) + QStringLiteral("  -  ") + S("DEST. / REM.: ") + n.Dest.xNome +
                           QStringLiteral("  -  ") + S("VALOR TOTAL: R$ ") + Dinheiro(n.Total.ICMSTot.vNF);
    // Shared by both stubs and the cutting line. Refusing to print is not enough by itself, so the
    // band is also made invisible; it stays so until Montar rebuilds the list.
    auto soPrimeira = [](TBandaControles& b, plat::TEstadoImpressao& e, bool& imprimir) {
        imprimir = e.pagina == 1;
        if (!imprimir)
            b.visivel = false;  // a footer stub no longer takes room on later pages
    };

    {
        // Both stub layouts are built on every run and PosCanhotoLayout makes one visible, so
        // lookups by name and the move to the footer work for either.
        TBandaControles& b = NovaBanda(QStringLiteral("rlbReciboHeader"), TTipoBandaControles::CabecalhoPagina, 57);
        b.antesDeImprimir = soPrimeira;
        b.adicionar(TControle::Quadro(QStringLiteral("rliCanhoto"), 0, 0, 740, 57));
        Memo(b, QStringLiteral("rllRecebemosDe"), 3, 2, 596, 12, recebemos, 6, 1);
        TControle& r = Rotulo(b, QStringLiteral("rllResumo"), 3, 14, 596, resumo, 6, 0, false, TAlinhamento::Centro);
        r.visivel = d.ExibeResumoCanhoto;
        // Without the summary line the signature row starts higher: it runs from 15 to 57 instead
        // of from 25 to 57.
        const double sep = d.ExibeResumoCanhoto ? 25 : 15;
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto1"), 0, sep, 602, sep));
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto2"), 102, sep, 102, 57));
        b.adicionar(TControle::Linha(QStringLiteral("rliCanhoto3"), 602, 0, 602, 57));
        Rotulo(b, QStringLiteral("rllDataRecebimento"), 3, sep + 3, 96, QStringLiteral("DATA DE RECEBIMENTO"), 5, 10);
        Rotulo(b, QStringLiteral("rllIdentificacao"), 105, sep + 3, 494, S("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 5, 10);
        Rotulo(b, QStringLiteral("rllNFe"), 602, 6, 138, QStringLiteral("NF-e"), 11, 0, true, TAlinhamento::Centro);
        Rotulo(b, QStringLiteral("rllNumNF0"), 602, 24, 138, numero, 10, 0, true, TAlinhamento::Centro);
        Rotulo(b, QStringLiteral("rllSERIE0"), 602, 40, 138, serie, 10, 0, false, TAlinhamento::Centro);
        b.visivel = d.PosCanhotoLayout == prlPadrao;
    }
    {
        const bool comResumo = d.ExibeResumoCanhoto;
        const double h = comResumo ? 85 : 65;
        TBandaControles& b = NovaBanda(QStringLiteral("rlbReciboHeaderBarra"), TTipoBandaControles::CabecalhoPagina, h);
        b.antesDeImprimir = soPrimeira;
        b.adicionar(TControle::Quadro(QStringLiteral("rliBarraCanhoto"), 0, 0, 740, h));
        Memo(b, QStringLiteral("RLBarraRecebemosDe"), 3, 1, 417, 12, recebemos, 6, 1);
        double sep = 20;
        double linhaNFe = 1;
        if (comResumo) {
            Memo(b, QStringLiteral("RLBarraResumo"), 3, 16, 417, 10, resumo, 6, 0);
            // The memo's top and height plus 20 put the separator at 46. That leaves 85 - 46 - 5 =
            // 34 units for the barcode below; without the summary it is 65 - 20 - 5 = 40, its full
            // height.
            sep = 16 + 10 + 20;
            // Brings the number line to the middle of the taller upper row: 46 / 2 = 23, less 5,
            // gives 18.
            linhaNFe = int(sep / 2) - 5;
        }
        b.adicionar(TControle::Linha(QStringLiteral("rliBarraSeparador"), 0, sep, 740, sep));
        b.adicionar(TControle::Linha(QStringLiteral("rliBarraDivisor"), 447, 0, 447, sep));
        b.adicionar(TControle::Linha(QStringLiteral("rliBarraDivisor2"), 102, sep, 102, h));
        Rotulo(b, QStringLiteral("RLBarraNFe"), 450, linhaNFe, 40, QStringLiteral("NF-e"), 11, 0, true);
        Rotulo(b, QStringLiteral("RLBarraNumero"), 490, linhaNFe, 110, numero, 11, 0, true);
        Rotulo(b, QStringLiteral("RLBarraSerie"), 600, linhaNFe, 130, serie, 10, 0);
        Rotulo(b, QStringLiteral("RLBarraDataRecebimento"), 3, sep + 1, 96, QStringLiteral("DATA DE RECEBIMENTO"), 5, 10);
        Rotulo(b, QStringLiteral("RLBarraIdentificacao"), 105, sep + 1, 340, S("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 5, 10);
        // The barcode takes the stub's right part up to the frame, which holds it at a scanner's
        // module; it is the key barcode's height as far as the stub's frame has room (with the summary
        // the separator is lower).
        b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("RLBarraBarcode"), 450, sep + 3, 289, qMin(40.0, h - sep - 5),
                                                 SoDigitos(n.infNFe.ID)));
        b.visivel = d.PosCanhotoLayout == prlBarra;
    }
    {
        // The cutting line has its own band, so it serves both layouts and can change sides when
        // the stub goes to the foot.
        TBandaControles& b = NovaBanda(QStringLiteral("rlbDivisaoRecibo"), TTipoBandaControles::CabecalhoPagina, 16);
        b.antesDeImprimir = soPrimeira;
        TControle l = TControle::Linha(QStringLiteral("rliDivisao"), 0, 8, 740, 8);
        l.cor = QColor(0x80, 0x80, 0x80);
        b.adicionar(l);
    }
}

void TfrlDANFeRLRetrato::PosicionarCanhoto()
{
    // Any other position leaves the stub bands first in the list as page headers, where
    // MontarCanhoto put them.
    if (fpDANFe->PosCanhoto != prRodape)
        return;
    // The cutting line right below the additional data, the stub below it.
    QList<TBandaControles> movidas;
    // The order of these names is the order at the foot: the cutting line comes first, so that it
    // lies between the additional data and the stub.
    for (const char* nome : {"rlbDivisaoRecibo", "rlbReciboHeader", "rlbReciboHeaderBarra"})
        for (int i = 0; i < bandas.size(); ++i)
            if (bandas.at(i).nome == QLatin1String(nome)) {
                // takeAt shifts the later indexes, so the inner loop ends right after it and the
                // next name searches from the start again.
                movidas.append(bandas.takeAt(i));
                movidas.last().tipo = TTipoBandaControles::RodapePagina;
                break;
            }
    // Appended behind rlbDadosAdicionais, which MontarDadosAdicionais adds last, so the stub
    // prints under it.
    bandas.append(movidas);
}

// ---- issuer, DANFE and key boxes ----

void TfrlDANFeRLRetrato::MontarEmitente()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const double a = A();
    // Two common rows and their closing line, the 117 of the three upper boxes and a gap of 2.
    // With rows of 30 that makes 180, while the lower frame ends at 116 + 61 = 177.
    TBandaControles& b = NovaBanda(QStringLiteral("rlbEmitente"), TTipoBandaControles::CabecalhoPagina, 2 * a + 1 + 117 + 2);
    // Runs each time the header prints. Besides its own barcode it prepares the bands that follow
    // on the page, which works because the header comes before them.
    b.antesDeImprimir = [this](TBandaControles& banda, plat::TEstadoImpressao& e, bool&) {
        // The key barcode in front of the status text.
        for (int i = 0; i < banda.controles.size(); ++i)
            if (banda.controles.at(i).nome == QLatin1String("rlbCodigoBarras")) {
                // Moving the control to the end of the list makes it the last one drawn, hence in
                // front.
                banda.controles.append(banda.controles.takeAt(i));
                break;
            }
        if (e.pagina <= 1)
            return;
        // From page 2 on the ISSQN and additional data bands are hidden and the item rows get
        // their room. The this-> is needed because the parameter banda hides the method of that
        // name.
        this->banda(QStringLiteral("rlbISSQN"))->visivel = false;
        this->banda(QStringLiteral("rlbDadosAdicionais"))->visivel = false;
        TBandaControles& cab = *this->banda(QStringLiteral("rlbCabecalhoItens"));
        // A note without items can still reach a second page through the continuation of the
        // additional data; an item header would then stand over nothing.
        if (fpNFe->Det.Count() > 0) {
            cab.visivel = true;
            cab.controle(QStringLiteral("rllCabItens"))->texto = S("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
            // A fixed height for later pages: the additional data band, whose callback centres the
            // watermark between header and footer, is hidden there.
            fundoPagina.first().y = 300;
        } else {
            cab.visivel = false;
        }
    };

    // Issuer.
    b.adicionar(TControle::Quadro(QStringLiteral("rliEmitente"), 0, 0, 273, 117));
    Rotulo(b, QStringLiteral("rllEmitente"), 3, 3, 266, S("IDENTIFICAÇAO DO EMITENTE"), 6, 30, true);
    TControle& nome = Memo(b, QStringLiteral("rlmEmitente"), 8, 18, 258, 32, d.ManterNomeImpresso(n.Emit.xNome, n.Emit.xFant), 8, 4,
                           true, TAlinhamento::Centro);
    nome.pontos = d.Fonte().TamanhoFonteRazaoSocial;
    TControle logo = TControle::Quadro(QStringLiteral("rliLogo"), 8, 48, 67, 63);
    logo.tipo = TTipoControle::Imagem;
    logo.modo = plat::TModoImagem::Ajustar;
    // Decides the address block's shape: beside a loaded logo it starts at 80 and is 185 wide;
    // without one it takes the left edge and width of the name above it.
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo.imagem, d.Logo);
    b.adicionar(logo);
    const TenderEmit& e = n.Emit.EnderEmit;
    QStringList linhas;
    // The complement with its blank only when there is one, so an empty one leaves no double blank.
    linhas << e.xLgr.trimmed() + (e.nro != QLatin1String("0") ? QStringLiteral(", ") + e.nro : QString()) +
                  (e.xCpl.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + e.xCpl.trimmed()) + QStringLiteral(" - ") + e.xBairro.trimmed() +
                  QStringLiteral(" - CEP:") + Cep(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
    // The phone line is there even without a fax, which is appended when set. Site and e-mail each
    // add a line when filled in, so the block has two to four lines before wrapping.
    linhas << QStringLiteral("TEL: ") + FormatarFone(e.fone) + (d.Fax.isEmpty() ? QString() : QStringLiteral(" - FAX: ") + FormatarFone(d.Fax));
    if (!d.Site.isEmpty())
        linhas << d.Site;
    if (!d.Email.isEmpty())
        linhas << d.Email;
    TControle& end = Memo(b, QStringLiteral("rlmEndereco"), 80, 50, 185, 0, linhas.join(QLatin1Char('\n')), 7, 703, true);
    if (!comLogo) {
        end.x = nome.x;
        end.largura = nome.largura;
    }
    // Reaches to 15 units above the bottom of the 117-unit box: 117 - 50 - 15 = 52.
    end.altura = 117 - end.y - 15;

    // DANFE box.
    Rotulo(b, QStringLiteral("rllDANFE"), 273, 4, 156, QStringLiteral("DANFE"), 14, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDocumento1"), 273, 24, 156, QStringLiteral("DOCUMENTO AUXILIAR DA"), 7, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDocumento2"), 273, 33, 156, S("NOTA FISCAL ELETRÔNICA"), 7, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllTipoEntrada"), 285, 47, 70, QStringLiteral("0 - ENTRADA"), 8, 0);
    Rotulo(b, QStringLiteral("rllTipoSaida"), 285, 59, 70, S("1 - SAÍDA"), 8, 0);
    b.adicionar(TControle::Quadro(QStringLiteral("rliTipoEntrada"), 375, 47, 25, 25));
    Rotulo(b, QStringLiteral("rllEntradaSaida"), 375, 51, 25, TipoNFeToStr(n.Ide.tpNF), 12, 0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllNumNF1"), 273, 76, 156, S("Nº ") + QString::number(n.Ide.nNF).rightJustified(9, QLatin1Char('0')), 10,
           0, true, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllPageNumber"), 273, 90, 156, QStringLiteral("FL. [PAGINA]/[PAGINAS]"), 11, 0, false, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllSERIE1"), 273, 104, 156, S("SÉRIE ") + QString::number(n.Ide.serie).rightJustified(3, QLatin1Char('0')), 8,
           0, false, TAlinhamento::Centro);

    // The frame runs from 272 to 430 and overlaps each neighbour by one unit, so the shared
    // borders fall on each other instead of printing double.
    b.adicionar(TControle::Quadro(QStringLiteral("rliDANFE"), 272, 0, 158, 117));

    // Key box.
    b.adicionar(TControle::Quadro(QStringLiteral("rliChave"), 429, 0, 311, 117));
    b.adicionar(TControle::Linha(QStringLiteral("rliChave2"), 429, 48, 740, 48));
    b.adicionar(TControle::Linha(QStringLiteral("rliChave3"), 429, 78, 740, 78));
    // Created empty; Status writes the text and decides whether this label or the key's barcode
    // shows, as they share the same place.
    TControle& xm = Rotulo(b, QStringLiteral("rllXmotivo"), 429, 14, 311, QString(), 14, 0, true, TAlinhamento::Centro);
    xm.cor = Qt::red;
    // The key's barcode (and the contingency one below) across the key frame, so its modules are a
    // scanner's size; it is drawn in the middle of that room.
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarras"), 431, 5, 307, 40, SoDigitos(n.infNFe.ID)));
    Rotulo(b, QStringLiteral("rllChaveAcesso"), 432, 49, 300, QStringLiteral("CHAVE DE ACESSO"), 5, 10);
    TControle& chave = Rotulo(b, QStringLiteral("rllChave"), 432, 60, 300, FormatarChaveAcesso(n.infNFe.ID), 8, 0, true);
    // For the loop below, the text may be at most 298 units wide: 311 of the frame less the 3 it
    // is inset and the 10 kept free. The floor of 1 point makes sure the loop ends.
    chave.autoTamanho = true;
    // Shrunk until it stands 10 units inside the key frame.
    while (chave.pontos > 1 && plat::LarguraTextoUnidades(chave, chave.texto) + (chave.x - 429) + 10 > 311)
        chave.pontos -= 1;
    Rotulo(b, QStringLiteral("rllDadosVariaveis1a"), 429, 82, 311, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), 7,
           704, false, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDadosVariaveis1b"), 429, 92, 311, kPortal, 7, 704, false, TAlinhamento::Centro);
    Rotulo(b, QStringLiteral("rllDadosVariaveis1c"), 429, 102, 311, QStringLiteral("ou no site da Sefaz Autorizadora"), 7, 704, false,
           TAlinhamento::Centro);
    // Lies over the three consultation lines above, so Status shows either those lines or this
    // barcode. It starts empty because its digits come from GerarChaveContingencia there.
    b.adicionar(controlesdfe::CodigoDeBarras(QStringLiteral("rlbCodigoBarrasFS"), 431, 81, 307, 33, QString()));

    // Nature of operation, protocol and registrations.
    Caixa(b, QStringLiteral("RLDraw6"), 116, a,
          {{{0, 429, S("NATUREZA DE OPERAÇÃO"), QStringLiteral("rllNatOperacao"), n.Ide.natOp},
            {429, 740, S("PROTOCOLO DE AUTORIZAÇÃO DE USO"), QStringLiteral("rllDadosVariaveis3"), QString(), TAlinhamento::Centro}},
           {{0, 247, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscricaoEstadual"), n.Emit.IE},
            {247, 493, S("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), QStringLiteral("rllInscrEstSubst"), n.Emit.IEST},
            {493, 740, QStringLiteral("CNPJ / CPF"), QStringLiteral("rllCNPJ"), FormatarCNPJouCPF(n.Emit.CNPJCPF)}}});
    // Status looks the caption up by this name, so the rename has to happen before it runs.
    b.controle(QStringLiteral("rllDadosVariaveis3_Legenda"))->nome = QStringLiteral("rllDadosVariaveis3_Descricao");
    b.controle(QStringLiteral("rllDadosVariaveis3"))->fundo = Qt::white;
}

// The status of the note: its text in the key box, the banner, the protocol.
void TfrlDANFeRLRetrato::Status()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& b = *banda(QStringLiteral("rlbEmitente"));
    TControle& descricao = *b.controle(QStringLiteral("rllDadosVariaveis3_Descricao"));
    TControle& protocolo = *b.controle(QStringLiteral("rllDadosVariaveis3"));
    TControle& xm = *b.controle(QStringLiteral("rllXmotivo"));
    TBandaControles& aviso = *banda(QStringLiteral("rlbCanceladaDenegada"));
    TControle& textoAviso = *aviso.controle(QStringLiteral("rllCanceladaDenegada"));
    descricao.visivel = true;
    xm.visivel = true;
    // The banner starts from the cancelled setting; a denial below can still switch it on.
    aviso.visivel = d.Cancelada;
    const int cStat = n.procNFe.cStat;
    bool semProtocolo = false;
    // The setting goes before the status code, so a note still holding an authorised status prints
    // as cancelled when the caller says so.
    if (d.Cancelada) {
        xm.texto = S("NF-e CANCELADA");
        textoAviso.texto = S("NF-e CANCELADA");
    } else if (cStat < 1) {
        // No status yet. For normal and SCAN emission that means the note was not sent, and no
        // protocol is printed. Other emission types may print before authorisation, so their
        // status text is cleared instead.
        if (n.Ide.tpEmis == teNormal || n.Ide.tpEmis == teSCAN) {
            xm.texto = S("NF-E NÃO ENVIADA PARA SEFAZ");
            semProtocolo = true;
        } else {
            xm.texto.clear();
        }
    } else if (cStat == 100 || cStat == 150) {
        // 100 and 150 are the authorised statuses: there is nothing to warn about, and the label's
        // place goes to the barcode.
        xm.visivel = false;
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        // The status code alone changes the text in the key box; the banner across the page
        // follows the cancelled setting and the denial codes.
        xm.texto = S("NF-e CANCELADA");
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302 || cStat == 303) {
        xm.texto = S("NF-e DENEGADA");
        textoAviso.texto = S("NF-e DENEGADA");
        aviso.visivel = true;
    } else {
        // Any other code is shown with the authority's own reason, and the protocol box is emptied
        // at the end.
        xm.texto = n.procNFe.xMotivo;
        semProtocolo = true;
    }
    // The key's barcode spans the key box and would cover the whole status text: it prints when
    // there is none, as on the landscape form.
    b.controle(QStringLiteral("rlbCodigoBarras"))->visivel = !xm.visivel || xm.texto.isEmpty();

    // Emission type and protocol.
    descricao.texto = S("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    TControle& fs = *b.controle(QStringLiteral("rlbCodigoBarrasFS"));
    fs.visivel = n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA;
    TBandaControles& contingencia = *banda(QStringLiteral("rlbAvisoContingencia"));
    // Shown for every emission type but the normal one; the DPEC branch below changes its wording.
    contingencia.visivel = n.Ide.tpEmis != teNormal;
    TControle& textoContingencia = *contingencia.controle(QStringLiteral("rllAvisoContingencia"));
    textoContingencia.texto = S("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    TControle& c1a = *b.controle(QStringLiteral("rllDadosVariaveis1a"));
    TControle& c1b = *b.controle(QStringLiteral("rllDadosVariaveis1b"));
    TControle& c1c = *b.controle(QStringLiteral("rllDadosVariaveis1c"));
    // All three start hidden and the branches switch on what applies. The contingency and off-line
    // types leave them off.
    c1a.visivel = c1b.visivel = c1c.visivel = false;
    // Number and time of receipt with a blank between. The trim drops that blank when either is
    // missing, and with both missing the text is empty.
    const QString protocoloNota =
        (n.procNFe.nProt + QLatin1Char(' ') + DataHora(n.procNFe.dhRecbto)).trimmed();
    if (n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA) {
        descricao.texto = QStringLiteral("DADOS DA NF-E");
        // These emission types print a second, generated number: once as the lower barcode and
        // once formatted in the protocol's place, under a changed caption.
        const QString dados = TVOZaNFe::GerarChaveContingencia(n);
        // Drawn 33 units high, the height of the control that holds it.
        fs.imagem = PintarCode128C(dados, 33);
        protocolo.texto = FormatarChaveAcesso(dados);
    } else if (n.Ide.tpEmis == teDPEC) {
        c1a.visivel = c1b.visivel = true;
        // Without an authorisation protocol the box holds the registration number from the
        // settings, or stays blank when there is none. Once the note has a protocol, that is
        // printed under the usual caption.
        if (n.procNFe.nProt.isEmpty()) {
            contingencia.visivel = true;
            textoContingencia.texto = S("DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
            descricao.texto = S("NÚMERO DE REGISTRO DO EPEC");
            if (!d.Protocolo.isEmpty())
                protocolo.texto = d.Protocolo;
        } else {
            protocolo.texto = protocoloNota;
        }
    } else if (n.Ide.tpEmis != teOffLine) {
        // The consultation text appears once the authority has given a status; before that the
        // note could not be looked up.
        c1a.visivel = cStat > 0;
        c1b.visivel = c1c.visivel = c1a.visivel;
        // A protocol given in the settings goes before the one stored with the note.
        protocolo.texto = !d.Protocolo.isEmpty() ? d.Protocolo : protocoloNota;
    }
    // Kept after the branches, because they write the protocol without knowing whether it may
    // show.
    if (semProtocolo)
        descricao.visivel = protocolo.visivel = false;
    TControle& segunda = *contingencia.controle(QStringLiteral("rllContingencia"));
    // Both the start of the contingency and its reason must be there; otherwise the text from
    // MontarAvisos stays.
    if (n.Ide.dhCont.isValid() && n.Ide.dhCont.date().year() > 1900 && !n.Ide.xJust.isEmpty())
        segunda.texto = S("Data / Hora da entrada em contingência: ") + DataHora(n.Ide.dhCont) + S(" Motivo contingência: ") + n.Ide.xJust;
}

// Puts the logo across the box from 16 to 58 with the issuer's name starting right below it and
// the address under that. It replaces positions, not font sizes, so it can run after Fontes.
void TfrlDANFeRLRetrato::LogoEmCima()
{
    TControle& logo = *controle(QStringLiteral("rliLogo"));
    logo.x = 8, logo.y = 16, logo.largura = 258, logo.altura = 42;
    TControle& nome = *controle(QStringLiteral("rlmEmitente"));
    nome.x = 8, nome.y = 58, nome.largura = 255, nome.altura = 28;
    TControle& end = *controle(QStringLiteral("rlmEndereco"));
    end.x = 8, end.y = 80, end.largura = 255, end.altura = 25;
}

// ---- recipient, places ----

void TfrlDANFeRLRetrato::MontarDestinatario()
{
    const TNFe& n = *fpNFe;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbDestinatario"), TTipoBandaControles::Titulo, 108);
    const TControle& t = Titulo(b, QStringLiteral("rllDestinatario"), QStringLiteral("DESTINATÁRIO / REMETENTE"));
    const TenderDest& e = n.Dest.EnderDest;
    QString hora;
    // Version 2.0 notes keep the exit time in a field of its own, other versions inside the exit
    // date. The version is a double, hence the tolerance. Midnight counts as no time given and
    // prints blank.
    if (qAbs(n.infNFe.Versao() - 2.0) < 0.001)
        hora = n.Ide.hSaiEnt.isValid() && n.Ide.hSaiEnt.time() != QTime(0, 0) ? n.Ide.hSaiEnt.time().toString(QStringLiteral("HH:mm:ss")) : QString();
    else
        hora = n.Ide.dSaiEnt.isValid() && n.Ide.dSaiEnt.time() != QTime(0, 0) ? n.Ide.dSaiEnt.time().toString(QStringLiteral("HH:mm:ss")) : QString();
    // A foreign recipient's identification goes before CNPJ or CPF in the same cell. The last
    // argument sets the first row's captions 2 units below the frame's top instead of 1.
    const double fim = Caixa(b, QStringLiteral("RLDraw15"), t.altura + 1, a,
        {{{0, 522, QStringLiteral("NOME / RAZÃO SOCIAL"), QStringLiteral("rllDestNome"), n.Dest.xNome},
          {522, 647, QStringLiteral("CNPJ / CPF"), QStringLiteral("rllDestCNPJ"),
           !n.Dest.idEstrangeiro.isEmpty() ? n.Dest.idEstrangeiro : FormatarCNPJouCPF(n.Dest.CNPJCPF)},
          {647, 740, S("DATA DA EMISSÃO"), QStringLiteral("rllEmissao"), Data(n.Ide.dEmi)}},
         {{0, 410, S("ENDEREÇO"), QStringLiteral("rllDestEndereco"), Endereco(e.xLgr, e.nro, e.xCpl, QStringLiteral(" "))},
          {410, 574, QStringLiteral("BAIRRO / DISTRITO"), QStringLiteral("rllDestBairro"), e.xBairro},
          {574, 647, QStringLiteral("CEP"), QStringLiteral("rllDestCEP"), Cep(e.CEP)},
          {647, 740, S("DATA SAÍDA / ENTRADA"), QStringLiteral("rllSaida"), Data(n.Ide.dSaiEnt)}},
         {{0, 316, S("MUNICÍPIO"), QStringLiteral("rllDestCidade"), e.xMun},
          {316, 473, QStringLiteral("FONE / FAX"), QStringLiteral("rllDestFone"), FormatarFone(e.fone)},
          {473, 522, QStringLiteral("UF"), QStringLiteral("rllDestUF"), e.UF},
          {522, 647, S("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllDestIE"), n.Dest.IE},
          {647, 740, S("HORA DA SAÍDA"), QStringLiteral("rllHoraSaida"), hora}}},
        2);
    // Replaces the height given at creation, since the box grows with the configured row height.
    b.altura = fim + 2;
}

void TfrlDANFeRLRetrato::MontarLocal(const QString& nome, const QString& titulo, bool entrega)
{
    // The casts give both arms of the conditional one type, so l refers to the note's own data and
    // no copy is made.
    const TLocal& l = entrega ? static_cast<const TLocal&>(fpNFe->Entrega) : static_cast<const TLocal&>(fpNFe->Retirada);
    TBandaControles& b = NovaBanda(nome, TTipoBandaControles::Titulo, 112);
    // One builder serves both places; the prefix keeps their control names apart, as lookups go by
    // name.
    const QString p = entrega ? QStringLiteral("rllEntrega") : QStringLiteral("rllRetirada");
    const TControle& t = Titulo(b, p + QStringLiteral("Titulo"), titulo);
    const double fim = Caixa(b, p + QStringLiteral("Quadro"), t.altura + 1, 30,
        {{{0, 522, QStringLiteral("NOME / RAZÃO SOCIAL"), p + QStringLiteral("Nome"), l.xNome},
          {522, 647, QStringLiteral("CNPJ / CPF"), p + QStringLiteral("CNPJ"), FormatarCNPJouCPF(l.CNPJCPF)},
          {647, 740, S("INSCRIÇÃO ESTADUAL"), p + QStringLiteral("IE"), l.IE}},
         {{0, 480, S("ENDEREÇO"), p + QStringLiteral("Endereco"), Endereco(l.xLgr, l.nro, l.xCpl, QStringLiteral(" - "))},
          {480, 647, QStringLiteral("BAIRRO / DISTRITO"), p + QStringLiteral("Bairro"), l.xBairro},
          {647, 740, QStringLiteral("CEP"), p + QStringLiteral("CEP"), Cep(l.CEP)}},
         {{0, 610, S("MUNICÍPIO"), p + QStringLiteral("Cidade"), l.xMun},
          {610, 647, QStringLiteral("UF"), p + QStringLiteral("UF"), l.UF},
          {647, 740, QStringLiteral("TELEFONE / FAX"), p + QStringLiteral("Fone"), FormatarFone(l.fone)}}});
    b.altura = qMax(112.0, fim + 2);
    // The street decides: without it the place counts as not given and the band takes no room.
    b.visivel = !l.xLgr.isEmpty();
}

// ---- invoice, instalments, taxes, carrier ----

void TfrlDANFeRLRetrato::MontarFaturaReal()
{
    const TNFe& n = *fpNFe;
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbFaturaReal"), TTipoBandaControles::Titulo, 46);
    Titulo(b, QStringLiteral("rllFaturaReal"), QStringLiteral("FATURA"));
    const TFat& f = n.Cobr.Fat;
    QString pagamento;
    bool visivel = d.ExibeCampoFatura;
    // From version 4.0 on the payment indicator is not used: the heading is fixed and the band
    // needs an invoice number.
    if (n.infNFe.Versao() >= 4.0) {
        pagamento = QStringLiteral("DADOS DA FATURA");
        visivel = visivel && !f.nFat.isEmpty();
    } else {
        pagamento = n.Ide.indPag == ipVista ? QStringLiteral("PAGAMENTO A VISTA")
                    : n.Ide.indPag == ipPrazo ? QStringLiteral("PAGAMENTO A PRAZO")
                                              : QStringLiteral("OUTROS");
        // Cash and term payment are worth printing by themselves, so just the other kind needs an
        // invoice number. A version 3.1 note paid in cash without one shows the heading alone.
        if (n.Ide.indPag == ipOutras)
            visivel = visivel && !f.nFat.isEmpty();
    }
    // Without an invoice number, captions and amounts stay blank rather than showing zeros.
    const bool comFat = !f.nFat.isEmpty();
    const double topo = 12;
    b.adicionar(TControle::Quadro(QStringLiteral("RLDraw12"), 0, topo, 740, a + 1));
    // The grey strip goes into the band before the captions so that they are drawn on top of it.
    TControle& faixa = b.adicionar(TControle::Preenchimento(QStringLiteral("rliFaturaFaixa"), 1, topo + 1, 738, 8, kCinzaTitulo));
    Rotulo(b, QStringLiteral("rllFaturaPagamento"), 3, topo + 1, 250, pagamento, 5, 10);
    const double xs[] = {264, 439, 541, 652};
    const QString legendas[] = {S("NÚMERO"), QStringLiteral("VALOR ORIGINAL"), QStringLiteral("VALOR DESCONTO"), S("VALOR LÍQUIDO")};
    const QString valores[] = {f.nFat, Dinheiro(f.vOrig), Dinheiro(f.vDesc), Dinheiro(f.vLiq)};
    for (int i = 0; i < 4; ++i) {
        Rotulo(b, QStringLiteral("rllFaturaLegenda%1").arg(i + 1), xs[i], topo + 1, 85, comFat ? legendas[i] : QString(), 5, 10);
        TControle& v = Rotulo(b, QStringLiteral("rllFatura%1").arg(i + 1), xs[i], 0, 85, comFat ? valores[i] : QString(), 8, 703, true,
                              i == 0 ? TAlinhamento::Esquerda : TAlinhamento::Direita);
        v.y = qMax(topo + a - v.altura, faixa.base() + 1);
    }
    b.altura = topo + a + 1 + 2;
    b.visivel = visivel;
}

void TfrlDANFeRLRetrato::MontarFatura()
{
    const TNFe& n = *fpNFe;
    TBandaControles& b = NovaBanda(QStringLiteral("rlbFatura"), TTipoBandaControles::Titulo, 252);
    Titulo(b, QStringLiteral("rllDuplicatas"), QStringLiteral("DUPLICATAS"));
    const int total = int(n.Cobr.Dup.Count());
    // The grid has room for 15 rows of four instalments.
    const int cheias = qMin(total, 60);
    // Rounds up, and keeps one empty row when there are none: 10 instalments give 10 / 4 = 2 and
    // one more for the rest, so 3 rows.
    const int linhas = qMax(1, cheias / 4 + (cheias % 4 ? 1 : 0));
    const double topo = 15;
    // The 27 covers the caption strip and the first row; each further row adds 13. Three rows make
    // 27 + 26 = 53.
    const double altura = 27 + 13 * (linhas - 1);
    b.adicionar(TControle::Quadro(QStringLiteral("rliFatura"), 0, topo, 740, altura));
    const double divisores[] = {185, 370, 555};
    for (int i = 0; i < 3; ++i)
        b.adicionar(TControle::Linha(QStringLiteral("rliFatura%1").arg(i + 1), divisores[i], topo, divisores[i], topo + altura));
    const double xNum[] = {3, 188, 373, 558}, xData[] = {70, 255, 440, 624}, xValor[] = {125, 310, 495, 679};
    for (int g = 0; g < 4; ++g) {
        b.adicionar(TControle::Preenchimento(QStringLiteral("rliFaturaFaixa%1").arg(g + 1), g * 185.0 + 1, topo + 1, 183, 9, kCinzaTitulo));
        Rotulo(b, QStringLiteral("rllFatNumLegenda%1").arg(g + 1), xNum[g], topo + 2, 60, S("Nº DUPLICATA"), 5, 10);
        Rotulo(b, QStringLiteral("rllFatDataLegenda%1").arg(g + 1), xData[g], topo + 2, 53, QStringLiteral("VENC."), 5, 10);
        Rotulo(b, QStringLiteral("rllFatValorLegenda%1").arg(g + 1), xValor[g], topo + 2, 58, QStringLiteral("VALOR"), 5, 10);
    }
    // All 60 fields are created whatever the count, so their names exist on every note; the unused
    // ones have empty text.
    for (int k = 1; k <= 60; ++k) {
        // Fills across, then down: instalment 10 has linha 9 / 4 = 2 and g 9 % 4 = 1, so it stands
        // in the third row of the second group, at y 15 + 11 + 26 = 52.
        const int linha = (k - 1) / 4, g = (k - 1) % 4;
        const double y = topo + 11 + linha * 13;
        const TDupCollectionItem* dup = k <= cheias ? n.Cobr.Dup.Items(k - 1) : nullptr;
        Rotulo(b, QStringLiteral("rllFatNum%1").arg(k), xNum[g], y, 65, dup ? dup->nDup : QString(), 7, 703, true);
        Rotulo(b, QStringLiteral("rllFatData%1").arg(k), xData[g], y, 53, dup ? Data(dup->dVenc) : QString(), 7, 703, true,
               TAlinhamento::Direita);
        Rotulo(b, QStringLiteral("rllFatValor%1").arg(k), xValor[g], y, 58, dup ? Dinheiro(dup->vDup) : QString(), 7, 703, true,
               TAlinhamento::Direita);
    }
    // The 15 above the frame and 2 below it.
    b.altura = altura + 17;
    b.visivel = total > 0;
}

void TfrlDANFeRLRetrato::MontarImposto()
{
    const TICMSTot& t = fpNFe->Total.ICMSTot;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbImposto"), TTipoBandaControles::Titulo, 79);
    const TControle& titulo = Titulo(b, QStringLiteral("rllImposto"), S("CÁLCULO DO IMPOSTO"));
    const auto dir = TAlinhamento::Direita;
    QList<TCelulaCaixa> linha1;
    // The approximate tax total gets a cell only when it is above zero.
    const bool comTrib = t.vTotTrib > plat::Decimal(0);
    // Cell edges, one more than there are cells. Six edges hold all five values; five edges hold
    // the first four, and the loop below then never reaches the tax total, which stands last in
    // todas.
    const QList<double> xs = comTrib ? QList<double>{0, 112, 228, 344, 460, 573} : QList<double>{0, 141, 285, 429, 573};
    // The edges are 0 here as placeholders; the loop fills them in from xs.
    const QList<TCelulaCaixa> todas = {
        {0, 0, S("BASE DE CÁLCULO DO ICMS"), QStringLiteral("rllBaseICMS"), Dinheiro(t.vBC), dir},
        {0, 0, QStringLiteral("VALOR DO ICMS"), QStringLiteral("rllValorICMS"), Dinheiro(t.vICMS), dir},
        {0, 0, S("BASE CÁLC. ICMS SUBST."), QStringLiteral("rllBaseICMSST"), Dinheiro(t.vBCST), dir},
        {0, 0, QStringLiteral("VALOR DO ICMS SUBST."), QStringLiteral("rllValorICMSST"), Dinheiro(t.vST), dir},
        {0, 0, QStringLiteral("VALOR APROX. DOS TRIBUTOS"), QStringLiteral("rllTotalTributos"), Dinheiro(t.vTotTrib), dir}};
    for (int i = 0; i + 1 < xs.size(); ++i) {
        TCelulaCaixa c = todas.at(i);
        c.x1 = xs.at(i);
        c.x2 = xs.at(i + 1);
        linha1.append(c);
    }
    linha1.append({573, 740, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), QStringLiteral("rllValorProdutos"), Dinheiro(t.vProd), dir});
    const double topo = titulo.altura + 1;
    // Added before the box so that the frame, the caption and the note's total are drawn over the
    // grey.
    b.adicionar(TControle::Preenchimento(QStringLiteral("rliTotalNotaFundo"), 573, topo + a, 167, a - 1, kCinzaTitulo));
    const double fim = Caixa(b, QStringLiteral("RLDraw29"), topo, a,
        {linha1,
         {{0, 112, QStringLiteral("VALOR DO FRETE"), QStringLiteral("rllValorFrete"), Dinheiro(t.vFrete), dir},
          {112, 228, QStringLiteral("VALOR DO SEGURO"), QStringLiteral("rllValorSeguro"), Dinheiro(t.vSeg), dir},
          {228, 344, QStringLiteral("DESCONTO"), QStringLiteral("rllDescontos"), Dinheiro(t.vDesc), dir},
          {344, 460, S("OUTRAS DESP. ACESS."), QStringLiteral("rllAcessorias"), Dinheiro(t.vOutro), dir},
          {460, 573, QStringLiteral("VALOR DO IPI"), QStringLiteral("rllValorIPI"), Dinheiro(t.vIPI), dir},
          {573, 740, QStringLiteral("VALOR TOTAL DA NOTA"), QStringLiteral("rllTotalNF"), Dinheiro(t.vNF), dir}}});
    // The first value is as wide as its cell allows.
    b.controle(QStringLiteral("rllBaseICMS"))->largura = xs.at(1) - 10;
    b.altura = fim + 2;
}

void TfrlDANFeRLRetrato::MontarISSQN()
{
    const TNFe& n = *fpNFe;
    const TISSQNtot& t = n.Total.ISSQNtot;
    TBandaControles& b = NovaBanda(QStringLiteral("rlbISSQN"), TTipoBandaControles::RodapePagina, 52);
    const TControle& titulo = Titulo(b, QStringLiteral("rllISSQN"), S("CÁLCULO DO ISSQN"));
    const auto dir = TAlinhamento::Direita;
    Caixa(b, QStringLiteral("rliISSQN"), titulo.altura + 1, 30,
          {{{0, 185, S("INSCRIÇÃO MUNICIPAL"), QStringLiteral("rllISSQNInscricao"), n.Emit.IM},
            {185, 370, S("VALOR TOTAL DOS SERVIÇOS"), QStringLiteral("rllISSQNValorServicos"), Dinheiro(t.vServ), dir},
            {370, 555, S("BASE DE CÁLCULO DO ISSQN"), QStringLiteral("rllISSQNBaseCalculo"), Dinheiro(t.vBC), dir},
            {555, 740, QStringLiteral("VALOR DO ISSQN"), QStringLiteral("rllISSQNValorISSQN"), Dinheiro(t.vISS), dir}}});
    // The setting forces the band. Otherwise it needs both an amount above zero and the issuer's
    // municipal registration.
    b.visivel = fpDANFe->ExibeDadosISSQN ||
                ((t.vServ + t.vBC + t.vISS) > plat::Decimal(0) && !n.Emit.IM.isEmpty());
}

void TfrlDANFeRLRetrato::MontarTransp()
{
    const TNFe& n = *fpNFe;
    const TTransp& tr = n.Transp;
    const double a = A();
    TBandaControles& b = NovaBanda(QStringLiteral("rlbTransp"), TTipoBandaControles::Titulo, 110);
    const TControle& titulo = Titulo(b, QStringLiteral("rllTransp"), QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    bool ok = false;
    const TvovVersaoDF versao = DblToVersaoDF(ok, n.infNFe.Versao());
    const auto dir = TAlinhamento::Direita;
    // The box itself shows the first volume; the lambdas below accept null, so a note without
    // volumes gets blank cells.
    const TVolCollectionItem* v0 = tr.Vol.Count() > 0 ? tr.Vol.Items(0) : nullptr;
    // A quantity of zero counts as not informed and prints blank, as do zero weights.
    auto qtd = [](const TVolCollectionItem* v) { return v && v->qVol > 0 ? QString::number(v->qVol) : QString(); };
    auto peso = [](const TVolCollectionItem* v, bool bruto) {
        if (!v)
            return QString();
        const plat::Decimal p = bruto ? v->pesoB : v->pesoL;
        return p > plat::Decimal(0) ? FormatarNumeroBrasil(p, 3) : QString();
    };
    const double topo = titulo.altura + 1;
    const double fim = Caixa(b, QStringLiteral("rliTransp"), topo, a,
        {{{0, 316, QStringLiteral("RAZÃO SOCIAL"), QStringLiteral("rllTransNome"), tr.Transporta.xNome},
          {316, 424, QStringLiteral("FRETE POR CONTA"), QStringLiteral("rllTransModFrete"), ModalidadeFreteToDescricao(tr.modFrete, versao)},
          {424, 501, S("CÓDIGO ANTT"), QStringLiteral("rllTransCodigoANTT"), tr.veicTransp.RNTC},
          {501, 581, S("PLACA DO VEÍCULO"), QStringLiteral("rllTransPlaca"), tr.veicTransp.placa},
          {581, 614, QStringLiteral("UF"), QStringLiteral("rllTransUFPlaca"), tr.veicTransp.UF},
          {614, 740, QStringLiteral("CNPJ / CPF"), QStringLiteral("rllTransCNPJ"), FormatarCNPJouCPF(tr.Transporta.CNPJCPF)}},
         {{0, 380, S("ENDEREÇO"), QStringLiteral("rllTransEndereco"), tr.Transporta.xEnder},
          {380, 581, S("MUNICÍPIO"), QStringLiteral("rllTransCidade"), tr.Transporta.xMun},
          {581, 614, QStringLiteral("UF"), QStringLiteral("rllTransUF"), tr.Transporta.UF},
          {614, 740, S("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllTransIE"), tr.Transporta.IE}},
         {{0, 91, QStringLiteral("QUANTIDADE"), QStringLiteral("rllTransQTDE"), qtd(v0), dir},
          {91, 226, S("ESPÉCIE"), QStringLiteral("rllTransEspecie"), v0 ? v0->esp : QString()},
          {226, 356, QStringLiteral("MARCA"), QStringLiteral("rllTransMarca"), v0 ? v0->marca : QString()},
          {356, 487, S("NUMERAÇÃO"), QStringLiteral("rllTransNumeracao"), v0 ? v0->nVol : QString()},
          {487, 614, QStringLiteral("PESO BRUTO"), QStringLiteral("rllTransPesoBruto"), peso(v0, true), dir},
          {614, 740, S("PESO LÍQUIDO"), QStringLiteral("rllTransPesoLiquido"), peso(v0, false), dir}}});
    // Adds the rows for the volumes after the first and returns the height they take, which goes
    // into the band below. The values in the lambda's list must stay in the order of the names
    // above it.
    const double mais = VolumesSeguintesA4(
        tr, b, QStringLiteral("rliTransp"),
        {QStringLiteral("rllTransQTDE"), QStringLiteral("rllTransEspecie"), QStringLiteral("rllTransMarca"),
         QStringLiteral("rllTransNumeracao"), QStringLiteral("rllTransPesoBruto"), QStringLiteral("rllTransPesoLiquido")},
        [&](const TVolCollectionItem& v) {
            return QStringList{qtd(&v), v.esp, v.marca, v.nVol, peso(&v, true), peso(&v, false)};
        });
    b.altura = fim + mais + 2;
}

void TfrlDANFeRLRetrato::MontarAvisos()
{
    {
        // Both notices are built hidden with empty or provisional text; Status fills them and
        // decides whether they show.
        TBandaControles& b = NovaBanda(QStringLiteral("rlbCanceladaDenegada"), TTipoBandaControles::CabecalhoColunas, 30);
        b.adicionar(TControle::Preenchimento(QStringLiteral("rliCanceladaDenegada"), 0, 4, 740, 22, QColor(0x80, 0x80, 0x80)));
        TControle& t = Rotulo(b, QStringLiteral("rllCanceladaDenegada"), 0, 8, 740, QString(), 12, 0, true, TAlinhamento::Centro);
        t.cor = Qt::white;
        b.visivel = false;
    }
    {
        TBandaControles& b = NovaBanda(QStringLiteral("rlbAvisoContingencia"), TTipoBandaControles::CabecalhoColunas, 36);
        b.adicionar(TControle::Preenchimento(QStringLiteral("rliAvisoContingencia"), 0, 2, 740, 20, QColor(0x80, 0x80, 0x80)));
        TControle& t = Rotulo(b, QStringLiteral("rllAvisoContingencia"), 0, 5, 740, QString(), 12, 0, true, TAlinhamento::Centro);
        t.cor = Qt::white;
        Rotulo(b, QStringLiteral("rllContingencia"), 0, 24, 740, S("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: "), 6,
               0, false, TAlinhamento::Centro);
        b.visivel = false;
    }
}

// ---- fonts ----

void TfrlDANFeRLRetrato::Fontes()
{
    const TFonte& f = fpDANFe->Fonte();
    const QString face = f.NomeDaFace();
    for (TBandaControles& b : bandas) {
        for (TControle& c : b.controles) {
            // Lines, frames, fills and images have no font to set.
            if (c.tipo != TTipoControle::Rotulo && c.tipo != TTipoControle::Memo)
                continue;
            // Field values follow the settings for size and bold. Other texts keep the size they
            // were built with, apart from the Courier New correction.
            if (c.tag == 703) {
                c.negrito = f.Negrito;
                c.pontos = f.TamanhoFonteDemaisCampos;
            }
            // Courier New is wider than the other faces, so tags 0, 703 and 704 go down one point:
            // a field value configured at 8 prints at 7. This face also replaces that of the tag
            // 20 memos.
            if (f.Nome == nfCourierNew) {
                c.familia = face;
                if (c.tag == 0 || c.tag == 703 || c.tag == 704)
                    c.pontos -= 1;
            } else if (c.tag != 20) {
                // The additional data memos, tag 20, keep the Times New Roman set by their
                // builder.
                c.familia = face;
            }
            if (c.tag == 703 && c.tipo == TTipoControle::Rotulo) {
                // The bottom edge must be read before the height changes; the value is then put
                // back on it, so a larger font grows upwards towards the caption and does not
                // cross the frame.
                const double base = c.base();
                c.altura = plat::AlturaLinhaUnidades(c);
                c.y = base - c.altura;
                if (c.alinhamento == TAlinhamento::Esquerda)
                    c.largura -= fpAuxDiferencaPDF;
            }
        }
    }
    // Two texts need more than the general point under Courier New: the number in the DANFE box
    // goes from 10 to 9 in the loop and to 6 here.
    if (f.Nome == nfCourierNew) {
        TControle& num = *controle(QStringLiteral("rllNumNF1"));
        num.pontos -= 3;
        num.y += 1;
        controle(QStringLiteral("rllChave"))->pontos -= 1;
    }
    TControle& end = *controle(QStringLiteral("rlmEndereco"));
    // The address has tag 703, so the loop gave it the size of the field values; its own setting
    // has to be applied afterwards. A size below 1 means not set and becomes 7.
    end.pontos = f.TamanhoFonteEndereco < 1 ? 7 : f.TamanhoFonteEndereco;
    controle(QStringLiteral("rlmEmitente"))->pontos = f.TamanhoFonteRazaoSocial;
}

// ---- additional data ----

void TfrlDANFeRLRetrato::MontarDadosAdicionais()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    {
        TBandaControles& b = NovaBanda(QStringLiteral("rlbContinuacaoInformacoesComplementares"), TTipoBandaControles::Resumo, 41);
        Titulo(b, QStringLiteral("rllContinuacao"), S("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")).y = 3;
        // Its frame runs from the top line to 2 units below the memo, however far the memo grows.
        TControle quadro = TControle::Quadro(QStringLiteral("rliContinuacao"), 0, 14, 740, 25);
        // With the memo ending at 37 and the frame at 39, stretching both by the same amount keeps
        // the gap of 2.
        quadro.esticar = true;
        b.adicionar(quadro);
        TControle& m = Memo(b, QStringLiteral("rlmContinuacaoDadosAdicionais"), 4, 17, 732, 20, QString(), 7, 20);
        m.familia = QStringLiteral("Times New Roman");
        m.cresce = true;
        b.altura = 39;
        // When the setting does not allow the continuation on page 1, the band asks for a new page
        // first. On later pages it prints where it falls.
        b.antesDeImprimir = [this](TBandaControles&, plat::TEstadoImpressao& e, bool&) {
            if (!fpDANFe->ImprimeContinuacaoDadosAdicionaisPrimeiraPagina && e.pagina == 1)
                e.novaPagina = true;
        };
    }
    TBandaControles& b = NovaBanda(QStringLiteral("rlbDadosAdicionais"), TTipoBandaControles::RodapePagina, 169);
    Titulo(b, QStringLiteral("rllDadosAdicionais"), QStringLiteral("DADOS ADICIONAIS"));
    b.adicionar(TControle::Quadro(QStringLiteral("rliDadosAdicionais"), 0, 20, 740, 136));
    b.adicionar(TControle::Linha(QStringLiteral("rliDadosAdicionais1"), 468, 20, 468, 156));
    Rotulo(b, QStringLiteral("rllInfComplementares"), 3, 22, 460, S("INFORMAÇÕES COMPLEMENTARES"), 5, 10);
    Rotulo(b, QStringLiteral("rllReservadoFisco"), 471, 22, 266, QStringLiteral("RESERVADO AO FISCO"), 5, 10);
    // Ends at 463 across and 152 down, inside the divider at 468 and the frame's bottom at 156.
    // DividirDadosAdicionais later deals with text that needs more than these 120 units.
    TControle& m = Memo(b, QStringLiteral("rlmDadosAdicionais"), 5, 32, 458, 120, d.ManterInformacoesDadosAdicionais(*fpNFe), 7, 20);
    m.familia = QStringLiteral("Times New Roman");
    TControle& fisco = Memo(b, QStringLiteral("rlmDadosFisco"), 471, 32, 266, 120, fpNFe->procNFe.xMsg, 7, 20);
    fisco.familia = QStringLiteral("Times New Roman");
    // The homologation mark over the complementary information only, never across the divider into
    // the authority's area (fitted to the cell once the fonts are set).
    TControle& h = Rotulo(b, QStringLiteral("rllHomologacao"), 0, 80, 468, S("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), 14, 0, true,
                          TAlinhamento::Centro);
    h.cor = QColor(0x80, 0x80, 0x80);
    Rotulo(b, QStringLiteral("rllUsuario"), 0, 158, 450, QString(), 5, 0);
    Rotulo(b, QStringLiteral("rllSistema"), 450, 158, 290, QString(), 5, 0, false, TAlinhamento::Direita);
    // Runs when the footer prints, by which time the item header's position on the page is known.
    b.antesDeImprimir = [this](TBandaControles& banda, plat::TEstadoImpressao&, bool&) {
        // The watermark in the middle of the items' room.
        TControle& marca = fundoPagina.first();
        const double cabecalho = this->banda(QStringLiteral("rlbCabecalhoItens"))->topo;
        // With the item header at 400, the footer at 900 and a mark 234 high, this gives 400 + 250
        // - 117 = 533.
        marca.y = cabecalho + (banda.topo - cabecalho) / 2 - marca.altura / 2;
    };
}

void TfrlDANFeRLRetrato::DividirDadosAdicionais()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& rodape = *banda(QStringLiteral("rlbDadosAdicionais"));
    TBandaControles& continuacao = *banda(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    TControle& memo = *rodape.controle(QStringLiteral("rlmDadosAdicionais"));
    // Two ways to handle a long text: enlarge the footer and print no continuation, or keep the
    // footer's size and send the rest to the continuation band.
    if (d.ExpandirDadosAdicionaisAuto) {
        const double linha = plat::AlturaLinhaUnidades(memo);
        continuacao.visivel = false;
        memo.cresce = true;
        // Counts the wrapped lines in the memo's final font, which is why Fontes has to run first.
        const double h = plat::LinhasMemo(memo) * linha;
        // Room needed beyond the present height, never negative. Twenty lines of 8 units need 160
        // against 120, so extra is 40 and the band grows from 169 to 209.
        const double extra = qMax(0.0, h - memo.altura);
        memo.altura = qMax(memo.altura, h);
        rodape.altura += extra;
        rodape.controle(QStringLiteral("rliDadosAdicionais"))->altura += extra;
        rodape.controle(QStringLiteral("rliDadosAdicionais1"))->altura += extra;
        // The two lines of small print stand below the frame and have to move down with its bottom
        // edge.
        rodape.controle(QStringLiteral("rllUsuario"))->y += extra;
        rodape.controle(QStringLiteral("rllSistema"))->y += extra;
        return;
    }
    QString resto;
    // The part that does not fit comes back in resto for the continuation band, which shows just
    // when there is such a part.
    continuacao.visivel = controlesdfe::DividirMemo(memo, resto);
    continuacao.controle(QStringLiteral("rlmContinuacaoDadosAdicionais"))->texto = resto;
}

// ---- item grid ----

namespace {

// The grid's columns: header divider and row line at `divisor`, caption and field from `x`, `w` wide.
struct TColuna {
    // Suffix for the names of the column's controls: LinhaCab and Linha for the dividers, rllCab
    // with 1 or 2 for the captions.
    const char* nome;
    double divisor;
    double x;
    double w;
};

}  // namespace

void TfrlDANFeRLRetrato::MontarItens()
{
    {
        TBandaControles& b = NovaBanda(QStringLiteral("rlbCabecalhoItens"), TTipoBandaControles::CabecalhoColunas, 31);
        Titulo(b, QStringLiteral("rllCabItens"), QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"));
        b.adicionar(TControle::Preenchimento(QStringLiteral("rliCabItensFaixa"), 0, 12, 740, 19, kCinzaTitulo));
        b.adicionar(TControle::Quadro(QStringLiteral("rliCabItens"), 0, 12, 740, 19));
    }
    // Height 0, as it is a container: what prints are the two bands in bandasSub, once per item.
    TBandaControles& sub = NovaBanda(QStringLiteral("subItens"), TTipoBandaControles::SubDetalhe, 0);
    sub.registroSub = [this](int r) {
        // Records count from 1 and items from 0. The index is set before the test, so the call
        // that ends the list leaves it one past the last item; use it only while a row prints.
        FNumItem = r - 1;
        return r <= fpNFe->Det.Count();
    };
    TBandaControles itens;
    itens.nome = QStringLiteral("rlbItens");
    itens.altura = 12;
    // First in the row, so the highlight lies behind the border, the dividers and the fields.
    TControle fundo = TControle::Preenchimento(QStringLiteral("FundoItem"), 0, 0, 740, 12, fpCorDestaqueProdutos);
    fundo.esticar = true;
    fundo.visivel = false;
    itens.adicionar(fundo);
    TControle borda = TControle::Quadro(QStringLiteral("LinhaItem"), 0, 0, 740, 12);
    borda.esticar = true;
    itens.adicionar(borda);
    itens.antesDeImprimir = [this](TBandaControles& b, plat::TEstadoImpressao&, bool&) { PreencherItem(b); };
    TBandaControles info;
    info.nome = QStringLiteral("RLBandInfAd");
    info.altura = 14;
    // Starts one unit above its band, so its top border falls on the bottom border of the item
    // row.
    TControle quadro = TControle::Quadro(QStringLiteral("LinhaInfAd"), 0, -1, 740, 15);
    quadro.esticar = true;
    info.adicionar(quadro);
    TControle& memo = Memo(info, QStringLiteral("RLMemoInfAd"), 2, 1, 736, 10, QString(), 6, 0);
    memo.cresce = true;
    info.antesDeImprimir = [this](TBandaControles& b, plat::TEstadoImpressao&, bool& imprimir) {
        // PreencherItem wrote this text while the item row above was being prepared, so the item
        // band has to stay ahead of this one in bandasSub.
        const QString t = b.controle(QStringLiteral("RLMemoInfAd"))->texto;
        imprimir = !t.isEmpty() && fpDANFe->ExibeInforAdicProduto == infSeparadamente;
    };
    // The bands are copied in here, so later changes have to go through banda(), as DefinirColunas
    // does for the columns.
    sub.bandasSub = {itens, info};
}

void TfrlDANFeRLRetrato::DefinirColunas()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& cab = *banda(QStringLiteral("rlbCabecalhoItens"));
    TBandaControles& linha = *banda(QStringLiteral("rlbItens"));
    // The note's total discount and the settings decide whether the column shows. The result is
    // kept for DefinirCabecalhoItens.
    m_comDesconto = d.ManterColunaDesconto(fpNFe->Total.ICMSTot.vDesc);
    // Code and description share the space up to 243. A code width of 54 puts the divider at 56,
    // and the description starts at 58 and is 243 - 56 - 3 = 184 wide.
    const double cod = d.LarguraCodProd + 2;
    QList<TColuna> cols = {{"Codigo", 0, 1, double(d.LarguraCodProd)},
                           {"Descricao", cod, cod + 2, 243 - cod - 3},
                           {"NCM", 243, 244, 38},
                           {"CST", 282, 283, 24},
                           {"CFOP", 307, 308, 22},
                           {"Unidade", 330, 331, 28},
                           {"Quantidade", 359, 359, 45},
                           {"ValorUnitario", 404, 405, 50},
                           {"ValorTotal", 455, 455, 52},
                           {"Desconto", 508, 509, 44},
                           {"BaseICMS", 554, 555, 53},
                           {"ValorICMS", 609, 610, 39},
                           {"ValorIPI", 650, 651, 38},
                           {"AliqICMS", 690, 691, 22},
                           {"AliqIPI", 714, 715, 24}};
    // Without the discount column, quantity, unit value and total share the room up to 553. w is
    // trunc((553 - 359 - 12) / 3) = 60, the unit value starts at 423 and the total at 487, and the
    // total takes the remainder: 553 - 487 = 66.
    if (!m_comDesconto) {
        const double q = 359, f = 553;
        const double w = std::trunc((f - q - 12) / 3);
        cols[6] = {"Quantidade", 359, q, w};
        const double u = q + w + 4;
        cols[7] = {"ValorUnitario", q + w + 2, u, w};
        const double t = u + w + 4;
        cols[8] = {"ValorTotal", u + w + 2, t, t + w == f ? w : f - t};
    }
    for (int i = 0; i < cols.size(); ++i) {
        const TColuna& c = cols.at(i);
        const QString nome = QString::fromLatin1(c.nome);
        // Index 9 is the discount column. It is created hidden rather than skipped, so the code
        // that fills fields and captions by name still finds it.
        const bool visivel = i != 9 || m_comDesconto;
        if (i > 0) {
            TControle l = TControle::Linha(QStringLiteral("LinhaCab") + nome, c.divisor, 12, c.divisor, 31);
            l.visivel = visivel;
            cab.adicionar(l);
            TControle r = TControle::Linha(QStringLiteral("Linha") + nome, c.divisor, 0, c.divisor, 12);
            // Lets the divider grow with a row whose code or description takes several lines.
            r.esticar = true;
            r.visivel = visivel;
            linha.adicionar(r);
        }
        // Captions: one line at top 18 or two, the lower at 21.
        TControle c1 = TControle::Rotulo(QStringLiteral("rllCab") + nome + QLatin1Char('1'), c.x, 14, c.w, 7, QString(), 5, false,
                                         TAlinhamento::Centro);
        // A memo can wrap, which the code and description captions need when their column is
        // narrow.
        c1.tipo = TTipoControle::Memo;
        c1.altura = 14;
        c1.visivel = visivel;
        TControle c2 = c1;
        c2.nome = QStringLiteral("rllCab") + nome + QLatin1Char('2');
        c2.y = 21;
        c2.altura = 7;
        cab.adicionar(c1);
        cab.adicionar(c2);
        // The row's field.
        const bool memo = i == 0 || i == 1 || i == 5 || i == 6 || i == 7;
        const char* campos[] = {"txtCodigo", "rlmDescricao", "txtNCM", "txtCST", "txtCFOP", "txtUnidade", "txtQuantidade",
                                "txtValorUnitario", "txtValorTotal", "txtValorDesconto", "txtBaseICMS", "txtValorICMS",
                                "txtValorIPI", "txtAliqICMS", "txtAliqIPI"};
        const TAlinhamento a = i <= 1 || i == 4 || i == 5 ? TAlinhamento::Esquerda
                               : (i == 2 || i == 3)         ? TAlinhamento::Centro
                                                            : TAlinhamento::Direita;
        TControle campo = TControle::Rotulo(QString::fromLatin1(campos[i]), c.x, 1, c.w, 10, QString(), 6, false, a);
        // Tag 705 lets Fontes change the face but not the size, so the fields stay at 6 points and
        // within their columns.
        campo.tag = 705;
        campo.visivel = visivel;
        if (memo) {
            campo.tipo = TTipoControle::Memo;
            campo.cresce = true;
        }
        // The description field is 21 units narrower than its column: 163 instead of 184 with a
        // code width of 54.
        if (i == 1)
            campo.largura = 243 - cod - 24;
        linha.adicionar(campo);
    }
    // Sets a column's caption: a single line stands at 18, in the middle of the header; with a
    // second text the two lines stand at 14 and 21.
    auto legenda = [&](const char* coluna, const QString& cima, const QString& baixo) {
        TControle& l1 = *cab.controle(QStringLiteral("rllCab%1%2").arg(QLatin1String(coluna)).arg(1));
        TControle& l2 = *cab.controle(QStringLiteral("rllCab%1%2").arg(QLatin1String(coluna)).arg(2));
        l1.texto = cima;
        l1.y = baixo.isEmpty() ? 18 : 14;
        l1.altura = 8;
        l2.texto = baixo;
        l2.altura = 8;
    };
    // Code and description captions by their widths.
    TControle& cCod = *cab.controle(QStringLiteral("rllCabCodigo1"));
    // Below 114 units the shorter wording is used, and below 91 it also gets two lines' height and
    // starts higher. A width of 54 gives the short text at 14, 16 high.
    cCod.texto = cCod.largura < 114 ? S("CÓDIGO DO PROD. / SERV.") : S("CÓDIGO DO PRODUTO / SERVIÇO");
    cCod.y = cCod.largura < 91 ? 14 : 18;
    cCod.altura = cCod.largura < 91 ? 16 : 8;
    TControle& cDesc = *cab.controle(QStringLiteral("rllCabDescricao1"));
    // Same idea for the description: at 184 wide the full wording fits on one line at 18, while
    // under 129 it wraps.
    cDesc.texto = cDesc.largura < 73 ? S("DESCR. PROD. / SERV.") : S("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    cDesc.y = cDesc.largura < 129 ? 14 : 18;
    cDesc.altura = cDesc.largura < 129 ? 16 : 8;
    legenda("NCM", QStringLiteral("NCM / SH"), {});
    legenda("CST", QStringLiteral("CST"), {});
    legenda("CFOP", QStringLiteral("CFOP"), {});
    legenda("Unidade", QStringLiteral("UNID."), {});
    // The widths depend on the discount column: 45 with it gives the short form, 60 without it
    // gives the full word.
    legenda("Quantidade", cols[6].w >= 48 ? QStringLiteral("QUANTIDADE") : QStringLiteral("QUANT."), {});
    if (cols[7].w >= 62)
        legenda("ValorUnitario", S("VALOR UNITÁRIO"), {});
    else
        legenda("ValorUnitario", QStringLiteral("VALOR"), S("UNITÁRIO"));
    // 52 units with the discount column shown need two lines; the 66 without it take the caption
    // on one.
    if (cols[8].w >= 53)
        legenda("ValorTotal", QStringLiteral("VALOR TOTAL"), {});
    else
        legenda("ValorTotal", QStringLiteral("VALOR"), QStringLiteral("TOTAL"));
    legenda("Desconto", QStringLiteral("VALOR"), QStringLiteral("DESCONTO"));
    legenda("BaseICMS", QStringLiteral("BASE"), S("CÁLC. ICMS"));
    legenda("ValorICMS", QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."));
    legenda("ValorIPI", QStringLiteral("VALOR"), QStringLiteral("I.P.I."));
    legenda("AliqICMS", S("ALÍQUOTAS"), QStringLiteral("ICMS"));
    legenda("AliqIPI", QString(), QStringLiteral("IPI"));
    // "ALÍQUOTAS" over both rate columns, a little higher than the other upper captions so the short
    // rule under it clears its letters and the lower captions.
    TControle& aliq = *cab.controle(QStringLiteral("rllCabAliqICMS1"));
    // From 691 to one unit before the right border: 740 - 691 - 1 = 48, across both rate columns.
    aliq.largura = 740 - aliq.x - 1;
    aliq.y = 13;
    for (const char* nome : {"rllCabAliqICMS2", "rllCabAliqIPI2"})
        cab.controle(QString::fromLatin1(nome))->y = 21.5;
    cab.adicionar(TControle::Linha(QStringLiteral("LinhaCabAliquotas"), 690, 21, 740, 21));
    // The divider between the two rates starts at the short rule, so it does not cut through the
    // caption they share, and its 10 units end at the header's bottom, 31.
    cab.controle(QStringLiteral("LinhaCabAliqIPI"))->y = 21;
    cab.controle(QStringLiteral("LinhaCabAliqIPI"))->altura = 10;
}

void TfrlDANFeRLRetrato::DefinirCabecalhoItens()
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TBandaControles& cab = *banda(QStringLiteral("rlbCabecalhoItens"));
    // Issuers under Simples Nacional classify their items by CSOSN instead of CST, so the column
    // is headed accordingly.
    cab.controle(QStringLiteral("rllCabCST1"))->texto = fpNFe->Emit.CRT == crtSimplesNacional ? QStringLiteral("CSOSN") : QStringLiteral("CST");
    if (d.ImprimeDescPorPercentual) {
        cab.controle(QStringLiteral("rllCabDesconto1"))->texto = QStringLiteral("PERC.(%)");
        // A column of percentages cannot show the net value, so that option is switched off. The
        // change is made on the settings object itself, not on a local copy.
        d.ImprimeTotalLiquido = false;
    } else {
        cab.controle(QStringLiteral("rllCabDesconto1"))->texto = QStringLiteral("VALOR");
    }
    // With the discount column hidden there is no column for the net value: the total stays the total.
    m_totalLiquido = d.ImprimeTotalLiquido && m_comDesconto;
    // In this mode the total column holds the discount and the discount column the net value. The
    // captions are changed here and the values follow through m_totalLiquido in PreencherItem, so
    // both must use the same flag.
    if (m_totalLiquido) {
        TControle& t1 = *cab.controle(QStringLiteral("rllCabValorTotal1"));
        TControle& t2 = *cab.controle(QStringLiteral("rllCabValorTotal2"));
        t1.texto = QStringLiteral("VALOR");
        t1.y = 14;
        t2.texto = QStringLiteral("DESCONTO");
        cab.controle(QStringLiteral("rllCabDesconto2"))->texto = S("LÍQUIDO");
    }
}

void TfrlDANFeRLRetrato::PreencherItem(TBandaControles& b)
{
    TVOZaNFeDANFeRL& d = *fpDANFe;
    const TNFe& n = *fpNFe;
    // FNumItem was set by the subItens record callback for the row now printing.
    const TProd& p = n.Det.Items(FNumItem)->Prod;
    b.controle(QStringLiteral("txtCodigo"))->texto = d.ManterCodigo(p.cEAN, p.cProd);
    // Fills the remaining fields of the row and returns the item's additional information.
    const QString info = PreencherItemA4(d, n, FNumItem, m_totalLiquido, b);
    // Written on every row, even when empty: otherwise the text of the item before would still be
    // there when the information band decides whether to print.
    banda(QStringLiteral("RLBandInfAd"))->controle(QStringLiteral("RLMemoInfAd"))->texto = info;
    // The index starts at 0, so the second, fourth and every further even-numbered row gets the
    // highlight.
    b.controle(QStringLiteral("FundoItem"))->visivel = d.AlternaCoresProdutos && FNumItem % 2 == 1;
    // Set again for each row, so a colour changed after the bands were built still takes effect.
    b.controle(QStringLiteral("FundoItem"))->fundo = fpCorDestaqueProdutos;
}
