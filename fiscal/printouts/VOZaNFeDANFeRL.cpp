#include "VOZaNFeDANFeRL.h"

#include "DFeReportFortes.h"
#include "VOZaDFeReport.h"
#include "VOZaNFeDANFeRLClass.h"

#include <RelatorioPdf.h>
#include <vovNFe.h>

void ImprimirFormularios(const QList<plat::TFormularioRelatorio*>& formularios, TVOZaNFeDANFeRL& ADANFe)
{
    if (formularios.isEmpty())
        return;
    TSaidaRelatorio saida;
    TDFeReportFortes::AjustarReport(saida, ADANFe);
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
    f->fpAuxDiferencaPDF = 10;
    SalvarFormularioPDF(*f, ADANFe, AFile, QStringLiteral("DANFE - Nota fiscal nº ") + NumeroFormatado(ANFe.Ide.nNF),
                        PalavrasChave(ANFe, true));
}

TfrlDANFeRL::TValoresItem TfrlDANFeRL::ValoresItem(TVOZaNFeDANFeRL& d, const TProd& p, bool totalLiquido)
{
    TValoresItem v;
    const bool tributavel = d.ImprimeValor == iuTributavel;
    if (d.ImprimeValor == iuComercialETributavel && p.uCom.trimmed() != p.uTrib.trimmed()) {
        v.unidade = d.ManterUnidades(p.uCom, p.uTrib);
        v.quantidade = d.ManterQuantidades(p.qCom, p.qTrib);
        v.valorUnitario = d.ManterValoresUnitarios(p.vUnCom, p.vUnTrib);
    } else {
        v.unidade = tributavel ? p.uTrib : p.uCom;
        v.quantidade = d.FormatarQuantidade(tributavel ? p.qTrib : p.qCom, true);
        v.valorUnitario = d.FormatarValorUnitario(tributavel ? p.vUnTrib : p.vUnCom);
    }
    const plat::Decimal desconto = d.ManterVDesc(p.vDesc, p.vUnCom, p.qCom);
    v.valorTotal = FormatarNumeroBrasil(totalLiquido ? desconto : p.vProd, 2);
    v.desconto = FormatarNumeroBrasil(totalLiquido ? p.vProd - desconto : desconto, 2);
    return v;
}
