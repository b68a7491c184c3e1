/*
 * Turns prepared forms into a printed report or a PDF file, and holds what the A4 note forms
 * share. The static Imprimir and SalvarPDF create forms through a factory, lend them the note and
 * the settings, and pass them to the two free functions, which the event printouts use as well.
 * Those apply the settings, have the forms laid out as one document and send it to its output. The
 * remaining helpers fill an item row and add rows for further transport volumes.
 */
#include "VOZaNFeDANFeRL.h"

#include "DFeReportFortes.h"
#include "VOZaDFeReport.h"
#include "VOZaNFeDANFeRLClass.h"

#include <RelatorioPdf.h>
#include <vovNFe.h>

void ImprimirFormularios(const QList<plat::TFormularioRelatorio*>& formularios, TVOZaNFeDANFeRL& ADANFe)
{
    // With no forms there is nothing to print, and no empty report is sent.
    if (formularios.isEmpty())
        return;
    TSaidaRelatorio saida;
    TDFeReportFortes::AjustarReport(saida, ADANFe);
    // The forms are laid out first, because the document's title is read from the result.
    const plat::TDocumentoControles doc = plat::PrepararFormularios(formularios);
    const plat::TRelatorio r = plat::RelatorioDeControles(doc, doc.titulo, TfrlDANFeRL::Criador());
    TDFeReportFortes::Imprimir(r, saida);
}

void SalvarFormularioPDF(plat::TFormularioRelatorio& formulario, TVOZaNFeDANFeRL& ADANFe, const QString& AFile,
                         const QString& titulo, const QString& palavrasChave)
{
    TSaidaRelatorio saida;
    TDFeReportFortes::AjustarReport(saida, ADANFe);
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(AFile);
    const plat::TDocumentoControles doc = plat::PrepararFormularios({&formulario});
    // Without a note the form's own title names the document.
    plat::SalvarRelatorioPdf(
        plat::RelatorioDeControles(doc, titulo.isEmpty() ? doc.titulo : titulo, TfrlDANFeRL::Criador(), palavrasChave), arquivo);
}

TfrlDANFeRL::TfrlDANFeRL()
{
    largura = 794;
    altura = 1123;
}

QString TfrlDANFeRL::NumeroFormatado(int nNF)
{
    return FormatarMascaraBrasil(plat::Decimal(nNF), QStringLiteral("000,000,000"));
}

QString TfrlDANFeRL::PalavrasChave(const TNFe& ANFe, bool comTotal)
{
    QString t = QStringLiteral("Número:") + NumeroFormatado(ANFe.Ide.nNF) + QStringLiteral("; Data de emissão: ") +
                ANFe.Ide.dEmi.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("; Destinatário: ") +
                ANFe.Dest.xNome + QStringLiteral("; CNPJ: ") + ANFe.Dest.CNPJCPF;
    if (comTotal)
        t += QStringLiteral("; Valor total: ") + FormatarNumeroBrasil(ANFe.Total.ICMSTot.vNF, 2);
    return t;
}

void TfrlDANFeRL::Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const QList<const TNFe*>& ANotas)
{
    // This vector owns the forms while cadeia only points to them. The unique_ptrs keep each form
    // at its address when the vector grows, and all of them live until printing returns.
    std::vector<std::unique_ptr<TfrlDANFeRL>> formularios;
    QList<plat::TFormularioRelatorio*> cadeia;
    for (const TNFe* nota : ANotas) {
        formularios.push_back(classe());
        TfrlDANFeRL& f = *formularios.back();
        f.fpNFe = nota;
        f.fpDANFe = &ADANFe;
        f.fpAuxDiferencaPDF = 0;
        cadeia.append(&f);
    }
    ImprimirFormularios(cadeia, ADANFe);
}

void TfrlDANFeRL::SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TNFe& ANFe, const QString& AFile)
{
    std::unique_ptr<TfrlDANFeRL> f = classe();
    f->fpNFe = &ANFe;
    f->fpDANFe = &ADANFe;
    // The one value set differently from printing, where it is 0.
    f->fpAuxDiferencaPDF = 10;
    SalvarFormularioPDF(*f, ADANFe, AFile, QStringLiteral("DANFE - Nota fiscal nº ") + NumeroFormatado(ANFe.Ide.nNF),
                        PalavrasChave(ANFe, true));
}

// Fills the item's controls in the band and returns the additional information, one line per ";",
// for the caller to place.
QString TfrlDANFeRL::PreencherItemA4(TVOZaNFeDANFeRL& d, const TNFe& n, int i, bool totalLiquido, plat::TBandaControles& b)
{
    const TDetCollectionItem& det = *n.Det.Items(i);
    const TProd& p = det.Prod;
    const TICMS& icms = det.Imposto.ICMS;
    // A control the band does not have is skipped, so layouts may leave out columns.
    auto por = [&](const char* nome, const QString& t) {
        if (plat::TControle* c = b.controle(QString::fromLatin1(nome)))
            c->texto = t;
    };
    auto dinheiro = [](const plat::Decimal& v) { return FormatarNumeroBrasil(v, 2); };
    por("rlmDescricao", d.ManterXProd(n, i));
    por("txtNCM", p.NCM);
    // The origin digit goes before the tax code: origin 0 with CST 60 gives 060, and with CSOSN
    // 102 under the Simples regime 0102.
    por("txtCST", OrigemMercadoriaToStr(icms.orig) +
                      (n.Emit.CRT == crtSimplesNacional ? CSOSNIcmsToStr(icms.CSOSN) : CSTIcmsToStr(icms.CST)));
    por("txtCFOP", p.CFOP);
    const bool tributavel = d.ImprimeValor == iuTributavel;
    // Both units are shown only if they differ once trimmed; when they are equal the commercial
    // values are printed alone.
    if (d.ImprimeValor == iuComercialETributavel && p.uCom.trimmed() != p.uTrib.trimmed()) {
        por("txtUnidade", d.ManterUnidades(p.uCom, p.uTrib));
        por("txtQuantidade", d.ManterQuantidades(p.qCom, p.qTrib));
        por("txtValorUnitario", d.ManterValoresUnitarios(p.vUnCom, p.vUnTrib));
    } else {
        por("txtUnidade", tributavel ? p.uTrib : p.uCom);
        por("txtQuantidade", d.FormatarQuantidade(tributavel ? p.qTrib : p.qCom, true));
        por("txtValorUnitario", d.FormatarValorUnitario(tributavel ? p.vUnTrib : p.vUnCom));
    }
    const plat::Decimal desconto = d.ManterVDesc(p.vDesc, p.vUnCom, p.qCom);
    por("txtValorTotal", dinheiro(totalLiquido ? desconto : p.vProd));
    por("txtValorDesconto", dinheiro(totalLiquido ? p.vProd - desconto : desconto));
    por("txtBaseICMS", dinheiro(icms.vBC));
    por("txtValorICMS", dinheiro(icms.vICMS));
    por("txtBaseICMSST", dinheiro(icms.vBCST));
    por("txtValorICMSST", dinheiro(icms.vICMSST));
    por("txtValorIPI", dinheiro(det.Imposto.IPI.vIPI));
    por("txtAliqICMS", dinheiro(icms.pICMS));
    por("txtAliqIPI", dinheiro(det.Imposto.IPI.pIPI));
    QString info = det.infAdProd.trimmed();
    info.replace(QLatin1Char(';'), QLatin1Char('\n'));
    return info;
}

// The first volume is expected in the band already; each further one gets a copy of the named
// labels one row lower. With 3 volumes and labels 20 high, the copies sit 20 and 40 lower and 40
// is returned. The band's own height is left to the caller.
double TfrlDANFeRL::VolumesSeguintesA4(const TTransp& tr, plat::TBandaControles& b, const QString& quadro,
                                       const QStringList& nomes,
                                       const std::function<QStringList(const TVolCollectionItem&)>& textos)
{
    if (tr.Vol.Count() < 2 || nomes.isEmpty())
        return 0;
    // The first label sets the row height for all, and each name must exist in the band, since the
    // lookups are not checked.
    const double h = b.controle(nomes.first())->altura;
    for (int i = 1; i < tr.Vol.Count(); ++i) {
        const QStringList t = textos(*tr.Vol.Items(i));
        for (int k = 0; k < nomes.size(); ++k) {
            // A copy, not a reference: adding to the band could move the original.
            plat::TControle c = *b.controle(nomes.at(k));
            c.nome = nomes.at(k) + QString::number(i);
            // A list shorter than the names gives blank texts.
            c.texto = t.value(k);
            c.y += i * h;
            b.adicionar(c);
        }
    }
    const double mais = (tr.Vol.Count() - 1) * h;
    const QString titulo = quadro + QStringLiteral("_titulo"), rotulo = quadro + QStringLiteral("_rotulo"),
                  divisoes = quadro + QStringLiteral("_v2_");
    // The frame, its title, its label and its dividers grow by the added rows so that they still
    // enclose them.
    for (plat::TControle& c : b.controles)
        if (c.nome == quadro || c.nome == titulo || c.nome == rotulo || c.nome.startsWith(divisoes))
            c.altura += mais;
    return mais;
}
