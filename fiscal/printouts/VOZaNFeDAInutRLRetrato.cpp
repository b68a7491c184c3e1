/*
 * Lays out a number voiding as controls placed at fixed positions in title bands and a page
 * footer. The constructor only installs callbacks; the bands are built right before printing,
 * because the pointers to the data are set after construction. In the issuer and voiding bands,
 * Linha draws one framed row and returns the y where the next one starts, so rows stack downwards
 * and the band height follows from the last. A final pass puts the font of the settings on the
 * text controls.
 */
#include "VOZaNFeDAInutRLRetrato.h"

#include "ControlesDFe.h"
#include "DFeReportFortes.h"
#include "VOZaNFeDANFeRLClass.h"

#include <VOZaValidador.h>
#include <vovConsultasNFe.h>
#include <vovNFe.h>

#include <QDateTime>

using plat::TAlinhamento;
using plat::TBandaControles;
using plat::TControle;
using plat::TTipoBandaControles;
using plat::TTipoControle;

using controlesdfe::NovaBanda;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Width shared by frames, centred texts and the last column of each row. Of the base form's page
// width of 794 it leaves 54 units for both side margins.
const double kLargura = 740;

// Sizes are designed as character heights in pixels; the layer takes points.
TControle& Texto(TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double px,
                 bool negrito = false, TAlinhamento a = TAlinhamento::Esquerda)
{
    return controlesdfe::Texto(b, QStringLiteral("Times New Roman"), nome, x, y, w, texto, px, negrito, a);
}

// One column of a framed row, from x1 to x2 in band units. Mind the fields: valor is the name
// given to the control, while texto is the content that gets printed.
struct TCelula {
    double x1, x2;
    QString legenda;
    QString valor;
    QString texto;
    bool negrito = false;
};

// Draws a row 32 units high and returns its lower edge, to be passed as topo of the next row:
// starting at 20, three rows return 52, 84 and 116.
double Linha(TBandaControles& b, const QString& nome, double topo, const QList<TCelula>& celulas)
{
    const double altura = 32;
    b.adicionar(TControle::Quadro(nome, 0, topo, kLargura, altura));
    for (int i = 0; i < celulas.size(); ++i) {
        const TCelula& c = celulas.at(i);
        // The first column needs no separator, since the frame's left side already stands there.
        if (i > 0)
            b.adicionar(TControle::Linha(nome + QStringLiteral("_%1").arg(i), c.x1, topo, c.x1, topo + altura));
        // Three units of padding on both sides take 6 off the width, so a column from 0 to 560
        // gives 554 units to its text. The small caption sits above the value.
        Texto(b, c.valor + QStringLiteral("_Legenda"), c.x1 + 3, topo + 2, c.x2 - c.x1 - 6, c.legenda, 7);
        Texto(b, c.valor, c.x1 + 3, topo + 13, c.x2 - c.x1 - 6, c.texto, 13, c.negrito);
    }
    return topo + altura;
}

}  // namespace

TfrmNFeDAInutRLRetrato::TfrmNFeDAInutRLRetrato()
{
    // True for numbers up to 1 and false from 2 on: there is no data set to walk through, as the
    // content sits in title and footer bands.
    registro = [](int r) { return r <= 1; };
    // The callback ignores its argument and works on the captured this, so the form must stay at
    // the same address once constructed.
    antesDeImprimir = [this](plat::TFormularioRelatorio&) { RLInutBeforePrint(); };
}

void TfrmNFeDAInutRLRetrato::RLInutBeforePrint()
{
    // Emptied first, otherwise a second run on the same form would add the bands again. fpDANFe
    // and fpInutNFe must be set by now; fpNFe alone may be null.
    bandas.clear();
    TVOZaNFeDANFeRL& d = *fpDANFe;
    TDFeReportFortes::AjustarMargem(*this, d);
    const TRetInutNFe& r = fpInutNFe->RetInutNFe();
    // 1.
    titulo = S("Inutilização");

    TBandaControles& t = NovaBanda(*this, QStringLiteral("rlb_01_Titulo"), TTipoBandaControles::Titulo, 70);
    Texto(t, QStringLiteral("rllTitulo"), 0, 4, kLargura, S("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), 16, true, TAlinhamento::Centro);
    Texto(t, QStringLiteral("rllLinha1"), 0, 28, kLargura, S("Não possui valor fiscal, simples representação do fato indicado abaixo."),
          13, false, TAlinhamento::Centro);
    Texto(t, QStringLiteral("rllLinha2"), 0, 46, kLargura, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 13,
          false, TAlinhamento::Centro);

    // The issuer, from the note when there is one; designed hidden.
    {
        QString nome, cnpj, endereco, bairro, cep, municipio, fone, ie;
        if (fpNFe) {
            const TenderEmit& e = fpNFe->Emit.EnderEmit;
            nome = fpNFe->Emit.xNome;
            cnpj = FormatarCNPJouCPF(fpNFe->Emit.CNPJCPF);
            endereco = e.xLgr + QStringLiteral(", ") + e.nro;
            bairro = e.xBairro;
            // A postal code of 0 means none was given and prints as blank.
            cep = e.CEP > 0 ? FormatarCEPInteiro(e.CEP) : QString();
            municipio = e.xMun + QStringLiteral(" - ") + e.UF;
            fone = FormatarFone(e.fone);
            ie = fpNFe->Emit.IE;
        }
        TBandaControles& em = NovaBanda(*this, QStringLiteral("rlb_02_Emitente"), TTipoBandaControles::Titulo, 120);
        Texto(em, QStringLiteral("rllTituloEmitente"), 0, 4, kLargura, QStringLiteral("EMITENTE"), 11, true);
        double y = Linha(em, QStringLiteral("rliEmitente1"), 20,
                         {{0, 560, S("NOME / RAZÃO SOCIAL"), QStringLiteral("rllRazaoSocial"), nome},
                          {560, kLargura, QStringLiteral("CNPJ"), QStringLiteral("rllCNPJ"), cnpj}});
        y = Linha(em, QStringLiteral("rliEmitente2"), y,
                  {{0, 400, S("ENDEREÇO"), QStringLiteral("rllEndereco"), endereco},
                   {400, 620, S("BAIRRO / DISTRITO"), QStringLiteral("rllBairro"), bairro},
                   {620, kLargura, QStringLiteral("CEP"), QStringLiteral("rllCEP"), cep}});
        y = Linha(em, QStringLiteral("rliEmitente3"), y,
                  {{0, 400, S("MUNICÍPIO"), QStringLiteral("rllMunicipio"), municipio},
                   {400, 560, QStringLiteral("FONE / FAX"), QStringLiteral("rllFone"), fone},
                   {560, kLargura, S("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEstadual"), ie}});
        // The rows end at y = 116, which makes the band 120 high.
        em.altura = y + 4;
        em.visivel = false;
    }

    // 2. The voiding, from the authority's answer.
    TBandaControles& b = NovaBanda(*this, QStringLiteral("rlb_03_Inutilizacao"), TTipoBandaControles::Titulo, 200);
    Texto(b, QStringLiteral("rllTituloInutilizacao"), 0, 4, kLargura, S("INUTILIZAÇÃO DE NUMERAÇÃO"), 11, true);
    // Any environment other than production is labelled as having no fiscal value.
    const QString ambiente = r.tpAmb == taProducao ? S("PRODUÇÃO") : S("HOMOLOGAÇÃO - SEM VALOR FISCAL");
    // A valid date in 1900 or earlier counts as not filled in, so just the protocol number and a
    // space are printed.
    const QString protocolo =
        r.nProt + QLatin1Char(' ') +
        (r.dhRecbto.isValid() && r.dhRecbto.date().year() > 1900 ? r.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString());
    double y = Linha(b, QStringLiteral("rliInutilizacao1"), 20,
                     {{0, 200, S("ORGÃO"), QStringLiteral("rllOrgao"), QString::number(r.cUF)},
                      {200, kLargura, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"), ambiente, true}});
    y = Linha(b, QStringLiteral("rliInutilizacao2"), y,
              {{0, 120, QStringLiteral("ANO"), QStringLiteral("rllAno"), QString::number(r.ano)},
               {120, 240, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), QString::number(r.Modelo)},
               {240, 360, S("SÉRIE"), QStringLiteral("rllSerie"), QString::number(r.Serie)},
               {360, kLargura, S("NUMERAÇÃO INUTILIZADA"), QStringLiteral("rllNumeracao"),
                QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin)}});
    y = Linha(b, QStringLiteral("rliInutilizacao3"), y,
              {{0, 460, QStringLiteral("STATUS"), QStringLiteral("rllStatus"), QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo},
               {460, kLargura, S("Nº PROTOCOLO"), QStringLiteral("rllProtocolo"), protocolo}});
    Texto(b, QStringLiteral("rllTituloJustificativa"), 3, y + 4, kLargura, QStringLiteral("JUSTIFICATIVA"), 7);
    // Created with height 0 because the height comes from the font: 13 pixels are 9.75 points. The
    // face has to be set before AlturaLinhaUnidades reads the control.
    TControle m = TControle::Rotulo(QStringLiteral("rlmJustificativa"), 3, y + 16, kLargura - 6, 0, r.xJust, 13 * 0.75);
    m.tipo = TTipoControle::Memo;
    m.familia = QStringLiteral("Times New Roman");
    m.altura = plat::AlturaLinhaUnidades(m);
    m.cresce = true;
    b.adicionar(m);
    // Built after the memo, as its height comes from the memo's base. One line is only the
    // starting height: the memo is marked to grow and the frame to stretch.
    TControle quadro = TControle::Quadro(QStringLiteral("rliJustificativa"), 0, y, kLargura, m.base() - y + 4);
    quadro.esticar = true;
    b.adicionar(quadro);
    // Replaces the provisional height of 200 given to NovaBanda.
    b.altura = m.base() + 4;

    // 3. The footer: the print moment and the system line, or this system's own credit.
    TBandaControles& rod = NovaBanda(*this, QStringLiteral("rlb_07_Rodape"), TTipoBandaControles::RodapePagina, 18);
    Texto(rod, QStringLiteral("rllDataHoraImpressao"), 0, 3, 370,
          S("DATA E HORA DA IMPRESSÃO: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), 9);
    // System and user are joined when both exist: "PDV" and "op1" give "PDV - op1", and a user
    // alone stands without the dash.
    QString sistema = d.Sistema.trimmed();
    if (!d.Usuario.isEmpty())
        sistema = sistema.isEmpty() ? d.Usuario : sistema + QStringLiteral(" - ") + d.Usuario;
    if (sistema.isEmpty())
        sistema = QStringLiteral("Kestrunova");
    Texto(rod, QStringLiteral("rllSistema"), 370, 3, 370, sistema, 9, false, TAlinhamento::Direita);

    // The font of the settings over every control of the bands.
    const TFonte& f = d.Fonte();
    // Has to stay last, since it reaches only controls already added. It overrides the face set
    // while building.
    for (TBandaControles& banda : bandas)
        for (TControle& c : banda.controles) {
            if (c.tipo != TTipoControle::Rotulo && c.tipo != TTipoControle::Memo)
                continue;
            c.familia = f.NomeDaFace();
            // Courier New is set one point smaller, so 9.75 points become 8.75.
            if (f.Nome == nfCourierNew)
                c.pontos -= 1;
        }
}
