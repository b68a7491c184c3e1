// The report layer's own PDF writer against Qt's PDF engine: the same pages, text and pictures; a
// document it cannot draw as Qt would is written by Qt's engine.
#include <EscritorPdf.h>
#include <Relatorio.h>
#include <RelatorioPdf.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// Compares the PDFs of the layer's own writer with those of Qt's engine, using the poppler tools
// in /usr/bin as the neutral reader. Three sample reports are saved both ways, then their document
// information, extracted text and rendered pages are compared. The remaining tests cover refusal:
// escritorAceita and TDocumentoPdf show the writer declining, and SalvarRelatorioPdf is expected
// to deliver a file from Qt's engine instead. S decodes its literals as UTF-8, which the accented
// texts need.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

struct Saida {
    int codigo = -1;
    QString texto, erros;
};

Saida executar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    // -1 waits without a time limit, so a slow rendering is not cut short; a program that cannot
    // start fails here.
    EXPECT_TRUE(p.waitForFinished(-1)) << programa.toStdString();
    return Saida{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the caller goes on.
void gravar(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The pages as grey images at `dpi`, as poppler renders them.
QList<QImage> paginas(const QString& arquivo, int dpi)
{
    // The images are written beside the PDF under its full name, so the pages of a4-novo.pdf and
    // a4-qt.pdf never mix in the shared folder.
    const QString prefixo = arquivo + S("-pag");
    const Saida s = executar(S("/usr/bin/pdftoppm"), {S("-gray"), S("-r"), QString::number(dpi), arquivo, prefixo});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    QFileInfo info(arquivo);
    // pdftoppm pads page numbers to equal width, so sorting by name gives page order even past
    // page 9.
    QStringList nomes = QDir(info.absolutePath()).entryList({info.fileName() + S("-pag*.pgm")}, QDir::Files, QDir::Name);
    QList<QImage> imagens;
    for (const QString& n : nomes)
        imagens.append(QImage(info.absolutePath() + QLatin1Char('/') + n).convertToFormat(QImage::Format_Grayscale8));
    return imagens;
}

// Finds a value in pdfinfo's "Key:   value" lines. The colon is part of the match, so a key that
// merely begins another one does not match it; a missing key gives an empty string.
QString campo(const QString& info, const QString& chave)
{
    for (const QString& l : info.split(QLatin1Char('\n')))
        if (l.startsWith(chave + QLatin1Char(':')))
            return l.mid(chave.size() + 1).trimmed();
    return QString();
}

// The layer's writer draws the report without refusing it.
bool escritorAceita(const TRelatorio& r)
{
    // Sends layout, device and page breaks to a single TDocumentoPdf, so its refusal can be read
    // directly. The file SalvarRelatorioPdf leaves would not show it as plainly, since that call
    // falls back to Qt.
    struct Destino final : TDestinoPaginas {
        void definirLayout(const QPageLayout& l) override { doc.definirLayout(l); }
        QPaintDevice& dispositivo() override { return doc; }
        bool novaPagina() override { return doc.novaPagina(); }
        TDocumentoPdf doc;
    } destino;
    DesenharRelatorio(r, destino, 1, 300);
    return !destino.doc.recusou() && !destino.doc.documento(r.nome, S("t"), QByteArray()).isEmpty();
}

QImage codigoPretoEBranco()
{
    QImage codigo(25, 25, QImage::Format_Mono);
    codigo.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // In a Mono image setPixel takes a colour table index, here 0 for white and 1 for black. Row 0
    // is all black; elsewhere the formula decides: x=1, y=1 gives 12 % 9 = 3, black, and x=0, y=1
    // gives 5, white.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            codigo.setPixel(x, y, ((x * 7 + y * 5) % 9 < 4 || y == 0) ? 1 : 0);
    return codigo;
}

QImage logotipo()
{
    QImage img(120, 60, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared first. What the shapes leave
    // uncovered stays transparent, which gives the writers an alpha channel to handle.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(5, 5, 50, 50));
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(60, 10, 55, 40));
    p.end();
    return img;
}

TRelatorio relatorioA4()
{
    TRelatorio r;
    r.nome = S("Vendas por produto");
    r.palavrasChave = S("Período: 01/03/2024 a 31/03/2024");
    r.titulo << TBanda{TCelula("VENDAS POR PRODUTO — MARÇO", 0, TAlinhamento::Centro)}.comFonte(14).comNegrito();
    r.cabecalhoColunas << TBanda{TCelula("Código", 20), TCelula("Descrição"), TCelula("Qtde.", 25, TAlinhamento::Direita),
                                 TCelula("Valor", 30, TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo();
    TBanda detalhe{TCelula(Campo(S("codigo")), 20), TCelula(Campo(S("descricao"))),
                   TCelula(Campo(S("qtde")), 25, TAlinhamento::Direita), TCelula(Campo(S("valor")), 30, TAlinhamento::Direita)};
    detalhe.fundo = QColor(235, 235, 235);
    r.detalhe << detalhe;
    r.resumo << TBanda{TCelula("Total geral: R$ 12.345,67 — ação, coração, pão, fígado, «fim»")}.comLinhaAcima(TLinhaRelatorio::Dupla).comNegrito();
    r.rodapePagina << TBanda{TCelula("Página [PAGINA] de [PAGINAS]", 0, TAlinhamento::Direita)};
    // The keys match the Campo names of the detail band. Row 1 carries code 1001 and quantity
    // "1,5", row 70 carries 1070 and "70,5".
    for (int i = 1; i <= 70; ++i)
        r.adicionar({{S("codigo"), 1000 + i},
                     {S("descricao"), S("Pão de queijo recheado com requeijão cremoso, porção número %1, "
                                        "descrição longa que quebra em mais de uma linha").arg(i)},
                     {S("qtde"), S("%1,5").arg(i)},
                     {S("valor"), S("1.234,50")}});
    return r;
}

TRelatorio recibo()
{
    QStringList linhas;
    linhas << S("RESTAURANTE EXEMPLO LTDA") << S("CNPJ 11.222.333/0001-81") << QString(48, QLatin1Char('-'));
    for (int i = 1; i <= 30; ++i)
        linhas << S("%1 PRATO EXECUTIVO DO DIA  2 UN X 27,90    55,80").arg(i, 3, 10, QLatin1Char('0'));
    // The total agrees with the lines above: 2 x 27,90 = 55,80, and 30 of those make 1.674,00.
    linhas << S("TOTAL R$                                 1.674,00") << S("Crédito à vista — cartão");
    TRelatorio r = RelatorioDeTexto(linhas, 48);
    r.nome = S("Recibo");
    // Prepended so the logo comes before the text bands RelatorioDeTexto made; the code is
    // appended after them.
    r.detalhe.prepend(TBanda{TCelula::Imagem(logotipo(), 40, 20, TAlinhamento::Centro)});
    r.detalhe << TBanda{TCelula::Imagem(codigoPretoEBranco(), 35, 35, TAlinhamento::Centro)};
    return r;
}

TRelatorio estreito()
{
    // Texts wider than their cells: clipped to the cell as Qt clips them.
    TRelatorio r;
    r.nome = S("Estreito");
    r.pagina = TPaginaRelatorio::Bobina(58, 2);
    r.detalhe << TBanda{TCelula("UMA DESCRIÇÃO MUITO MAIS LARGA QUE A SUA COLUNA", 15).semQuebra(),
                        TCelula("OUTRA COLUNA AO LADO", 0, TAlinhamento::Direita).semQuebra()}
                     .comNegrito();
    r.detalhe << TBanda{TCelula("Itálico e normal lado a lado", 0).comItalico()};
    // Wrapped where a kerning joins the line's last letter to the blank cut from it.
    r.detalhe << TBanda{TCelula("RUA DAS FLORES, 7 CENTRO - SAO PAULO - SP 01001 000 AV. TAVARES, WAY TO YOU")}
                     .comFamilia(S("Liberation Sans"))
                     .comFonte(7);
    // Centred by Qt's width of the whole line, whose words kern across their blanks.
    for (const char* familia : {"Liberation Sans", "DejaVu Sans"})
        r.detalhe << TBanda{TCelula("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 71,00", 0, TAlinhamento::Centro)}
                         .comFamilia(S(familia))
                         .comFonte(6);
    // The bands name no field, so the rows can be empty.
    r.adicionar({});
    r.adicionar({});
    return r;
}

}  // namespace

// Each kind of report comes out of the layer's writer as Qt's engine draws it: the same pages and
// sizes, the same text where poppler reads it, the same pixels but for the faint edges of a glyph.
TEST(EscritorPdf, RelatoriosComoOsDoQt)
{
    const struct Caso {
        const char* nome;
        TRelatorio relatorio;
    } casos[] = {{"a4", relatorioA4()}, {"recibo", recibo()}, {"estreito", estreito()}};
    QTemporaryDir pasta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Must come first: if the writer refused, the saved file would come from Qt and the
        // comparisons below would set Qt against Qt.
        ASSERT_TRUE(escritorAceita(c.relatorio));
        const QString novo = pasta.filePath(S("%1-novo.pdf").arg(S(c.nome)));
        const QString qt = pasta.filePath(S("%1-qt.pdf").arg(S(c.nome)));
        SalvarRelatorioPdf(c.relatorio, novo);
        gravar(qt, RelatorioParaPdfQt(c.relatorio));

        // A file poppler reads without a complaint.
        const Saida info = executar(S("/usr/bin/pdfinfo"), {novo});
        const Saida infoQt = executar(S("/usr/bin/pdfinfo"), {qt});
        ASSERT_EQ(info.codigo, 0);
        EXPECT_TRUE(info.erros.isEmpty()) << info.erros.toStdString();
        EXPECT_EQ(campo(info.texto, S("Title")), c.relatorio.nome);
        EXPECT_EQ(campo(info.texto, S("Pages")), campo(infoQt.texto, S("Pages")));
        EXPECT_EQ(campo(info.texto, S("Page size")), campo(infoQt.texto, S("Page size")));
        EXPECT_FALSE(campo(info.texto, S("Producer")).startsWith(S("Qt")));  // not Qt's fallback

        // The words, in the same order, and (-bbox) each in the same box.
        for (const QStringList& modo : {QStringList{}, QStringList{S("-layout")}, QStringList{S("-bbox")}}) {
            // The final "-" sends the text to standard output, where executar collects it; the
            // UTF-8 option matches how executar decodes it.
            const Saida t = executar(S("/usr/bin/pdftotext"), QStringList{S("-enc"), S("UTF-8")} + modo + QStringList{novo, S("-")});
            const Saida tq = executar(S("/usr/bin/pdftotext"), QStringList{S("-enc"), S("UTF-8")} + modo + QStringList{qt, S("-")});
            EXPECT_TRUE(t.erros.isEmpty()) << t.erros.toStdString();
            // With -bbox the output is HTML whose meta lines carry document information such as
            // the producer, which differs between the two files by design.
            auto semMeta = [](const QString& texto) {
                QStringList linhas = texto.split(QLatin1Char('\n'));
                linhas.removeIf([](const QString& l) { return l.trimmed().startsWith(S("<meta")); });
                return linhas;
            };
            EXPECT_EQ(semMeta(t.texto), semMeta(tq.texto));
        }

        const QList<QImage> a = paginas(novo, 150), b = paginas(qt, 150);
        // Fatal because the loop indexes b by a's page numbers; the size check inside guards the
        // pixel access in the same way.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.isEmpty());
        for (int i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_EQ(a.at(i).size(), b.at(i).size());
            qint64 diferentes = 0, tinta = 0;
            for (int y = 0; y < a.at(i).height(); ++y) {
                const uchar* la = a.at(i).constScanLine(y);
                const uchar* lb = b.at(i).constScanLine(y);
                for (int x = 0; x < a.at(i).width(); ++x) {
                    // Counts a pixel only when its grey differs by more than 96 of 255: 0 against
                    // 96 passes, 0 against 97 counts. Ink is counted on Qt's page alone, as the
                    // reference.
                    diferentes += qAbs(int(la[x]) - int(lb[x])) > 96;
                    tinta += lb[x] < 128;
                }
            }
            // The allowance below is 2 % of the ink, not of the page area, so a nearly blank page
            // would leave no useful margin. At 501 dark pixels the limit is 10.02, and 10
            // differing pixels still pass.
            ASSERT_GT(tinta, 500);
            // Qt's engine embeds the outlines it re-traced; the writer the face's own.
            EXPECT_LT(double(diferentes), 0.02 * double(tinta)) << diferentes << " of " << tinta;
        }
    }
}

// A face Qt would embolden (a family without a bold face asked for bold) is not drawn by the
// writer: the document comes from Qt's engine, its text whole.
TEST(EscritorPdf, FaceSinteticaVaiPeloMotorDoQt)
{
    TRelatorio r;
    r.nome = S("Sintética");
    r.pagina = TPaginaRelatorio::Bobina(80);
    r.familiaFonte = S("DejaVu Math TeX Gyre");
    r.detalhe << TBanda{TCelula("NEGRITO SINTÉTICO")}.comNegrito();
    r.adicionar({});
    // Establishes the refusal first, so the Qt producer found below is known to come from the
    // fallback.
    EXPECT_FALSE(escritorAceita(r));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(S("s.pdf"));
    SalvarRelatorioPdf(r, arquivo);
    const Saida info = executar(S("/usr/bin/pdfinfo"), {arquivo});
    EXPECT_EQ(info.codigo, 0);
    EXPECT_TRUE(campo(info.texto, S("Producer")).startsWith(S("Qt"))) << info.texto.toStdString();
    EXPECT_TRUE(executar(S("/usr/bin/pdftotext"), {S("-enc"), S("UTF-8"), arquivo, S("-")}).texto.contains(S("NEGRITO SINTÉTICO")));
}

// What the writer does not draw as Qt's engine would refuses the document, whatever came before.
TEST(EscritorPdf, RecusaOQueNaoDesenhaComoOQt)
{
    const struct Caso {
        const char* nome;
        std::function<void(QPainter&)> desenhar;
    } casos[] = {
        {"gradiente", [](QPainter& p) { p.fillRect(QRectF(10, 10, 100, 100), QLinearGradient(0, 0, 100, 100)); }},
        {"translucido", [](QPainter& p) { p.fillRect(QRectF(10, 10, 100, 100), QColor(0, 0, 0, 128)); }},
        {"opacidade", [](QPainter& p) { p.setOpacity(0.5); p.drawLine(0, 0, 100, 100); }},
        {"padrao", [](QPainter& p) { p.fillRect(QRectF(10, 10, 100, 100), QBrush(Qt::black, Qt::Dense4Pattern)); }},
        {"composicao", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); p.drawLine(0, 0, 9, 9); }},
        {"nada", [](QPainter&) {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new document for each case, since a refusal covers the whole document and would carry
        // over to the next.
        TDocumentoPdf doc;
        QPainter p(&doc);
        // Plain text the writer accepts. The "nada" case adds nothing to it and must pass, which
        // pins the other refusals on what desenhar does.
        p.drawText(QPointF(100, 100), S("antes"));
        c.desenhar(p);
        // Painting has to be finished before the document is asked for its bytes.
        p.end();
        // The view compares characters; == on two const char* would compare addresses.
        const bool recusa = QByteArrayView(c.nome) != "nada";
        EXPECT_EQ(doc.recusou(), recusa);
        // A refused document gives no bytes at all, not a partial file holding the text drawn
        // earlier.
        EXPECT_EQ(doc.documento(S("x"), S("y"), QByteArray()).isEmpty(), recusa);
    }
}
