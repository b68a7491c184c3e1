// The list of notes as a whole: texts split into notes (plain, processed, several in a row, mixed,
// the first ones only, UTF-8 and Windows-1252 files), files that append, the list's signature check,
// and the printouts of every loaded note.
#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>

#include <PastaPrograma.h>
#include <VOZaDFeSSL.h>
#include <vovAuxiliar.h>

#include "DANFEFalso.h"
#include "NotaTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;

namespace {

class ListaNotas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    // A note of the test company, number nNF, as the writer makes it (without its declaration).
    QString Nota(TVOZaNFe& nfe, int nNF, const QString& xNome = QStringLiteral("EMPRESA TESTE LTDA"))
    {
        NotaFiscal& n = *nfe.NotasFiscais().Add();
        Preencher(n.NFe());
        n.NFe().Ide.nNF = nNF;
        n.NFe().Emit.xNome = xNome;
        const QString xml = RemoverDeclaracaoXml(n.GerarXML());
        nfe.NotasFiscais().Delete(nfe.NotasFiscais().Count() - 1);
        return xml;
    }
    QString Gravar(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }

    QTemporaryDir m_pasta;
};

const QString kProt = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SEFAZ</verAplic>"
                                     "<chNFe>0</chNFe><dhRecbto>2024-03-05T08:10:00-03:00</dhRecbto>"
                                     "<nProt>143240000000001</nProt><cStat>100</cStat>"
                                     "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");

QString Envolver(const QString& raiz, const QString& nota)
{
    return QLatin1Char('<') + raiz + QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + nota
           + kProt + QStringLiteral("</") + raiz + QLatin1Char('>');
}

}  // namespace

// Each text gives its notes, each note exactly its own document (the wrapper and protocol of a
// processed note included, a declaration never).
TEST_F(ListaNotas, TextoSeparadoEmNotas)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    const QString a = Nota(nfe, 11);
    const QString b = Nota(nfe, 12);
    const QString c = Nota(nfe, 13);
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QString procA = Envolver(QStringLiteral("nfeProc"), a);
    const QString procB = Envolver(QStringLiteral("nfeProc"), b);
    const QString portalB = Envolver(QStringLiteral("procNFe"), b);
    const struct {
        const char* nome;
        QString texto;
        QStringList notas;
        QList<int> numeros;
    } casos[] = {
        {"duas NF-e seguidas", a + QStringLiteral("\r\n  ") + b, {a, b}, {11, 12}},
        {"nfeProc", declaracao + Envolver(QStringLiteral("nfeProc"), a), {Envolver(QStringLiteral("nfeProc"), a)}, {11}},
        {"procNFe do portal nacional", Envolver(QStringLiteral("procNFe"), b), {Envolver(QStringLiteral("procNFe"), b)}, {12}},
        {"sem </NFe>", QStringLiteral("<cadastro/>"), {}, {}},
        {"três processadas e brancos", declaracao + procA + QStringLiteral("\n\t ") + procB + QStringLiteral(" \r\n")
             + Envolver(QStringLiteral("nfeProc"), c) + QStringLiteral("\r\n"),
         {procA, procB, Envolver(QStringLiteral("nfeProc"), c)}, {11, 12, 13}},
        {"portal e simples", portalB + c, {portalB, c}, {12, 13}},
        // A document ends at the first end of a processed note after it, else of a portal's one:
        // a plain note before a processed one goes with it, as the split always did.
        {"simples antes de processada", a + procB + c, {a + procB, c}, {11, 13}},
        {"simples antes do portal", a + portalB, {a + portalB}, {11}},
        {"processada depois do portal", portalB + procA, {portalB + procA}, {12}},
        {"resto sem </NFe>", a + QStringLiteral("<cadastro/>"), {a}, {11}},
        {"declaração depois de brancos", QStringLiteral("\r\n") + declaracao + a, {QStringLiteral("\r\n") + a}, {11}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe.NotasFiscais().Clear();
        EXPECT_EQ(nfe.NotasFiscais().LoadFromString(c.texto), !c.notas.isEmpty());
        ASSERT_EQ(nfe.NotasFiscais().Count(), c.notas.size());
        for (qsizetype i = 0; i < c.notas.size(); ++i) {
            EXPECT_EQ(RemoverDeclaracaoXml(nfe.NotasFiscais()[i].XMLOriginal()), c.notas[i]);
            EXPECT_EQ(nfe.NotasFiscais()[i].NFe().Ide.nNF, c.numeros[i]);
        }
    }
    // Notes loaded earlier count for the result.
    nfe.NotasFiscais().LoadFromString(a);
    EXPECT_TRUE(nfe.NotasFiscais().LoadFromString(QStringLiteral("<nada/>")));

    // With a limit the first documents are read and the rest of the text is not: a document the
    // reader would refuse after them stops nothing.
    const QString recusada = QStringLiteral("<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><dhEmi>ontem</dhEmi></ide>"
                                            "</infNFe></NFe>");
    nfe.NotasFiscais().Clear();
    EXPECT_ANY_THROW(nfe.NotasFiscais().LoadFromString(procA + b + recusada));
    for (const qsizetype limite : {1, 2}) {
        SCOPED_TRACE(limite);
        nfe.NotasFiscais().Clear();
        EXPECT_TRUE(nfe.NotasFiscais().LoadFromString(procA + b + recusada, false, limite));
        ASSERT_EQ(nfe.NotasFiscais().Count(), limite);
        EXPECT_EQ(RemoverDeclaracaoXml(nfe.NotasFiscais()[limite - 1].XMLOriginal()), limite == 1 ? procA : b);
    }
}

// A UTF-8 file and a Windows-1252 file without a declaration keep their accents; a second file
// appends, and only its notes are named after it.
TEST_F(ListaNotas, ArquivosDecodificadosEAcrescentados)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    const QString nome = QStringLiteral("AÇÚCAR & CAFÉ JOÃO LTDA");
    const QString a = Nota(nfe, 21, nome);
    const QString b = Nota(nfe, 22, nome);
    const QString utf8 = Gravar(QStringLiteral("utf8.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + (a + b).toUtf8());
    QByteArray ansi;
    for (QChar ch : a)
        ansi += char(ch.unicode());
    const QString cp1252 = Gravar(QStringLiteral("ansi.xml"), ansi);

    TNotasFiscais& lista = nfe.NotasFiscais();
    ASSERT_TRUE(lista.LoadFromFile(utf8));
    ASSERT_TRUE(lista.LoadFromFile(cp1252));
    ASSERT_EQ(lista.Count(), 3);
    const QString arquivos[] = {utf8, utf8, cp1252};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lista[i].NFe().Emit.xNome, nome);
        EXPECT_EQ(lista[i].NomeArq(), arquivos[i]);
        EXPECT_FALSE(RemoverDeclaracaoXml(lista[i].XMLOriginal()).contains(QLatin1String("<?xml")));
    }
    EXPECT_EQ(RemoverDeclaracaoXml(lista[0].XMLOriginal()), a);
    EXPECT_EQ(RemoverDeclaracaoXml(lista[1].XMLOriginal()), b);
}

TEST_F(ListaNotas, VerificarAssinaturaDaLista)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFCe, true, false);
    QString erros;
    EXPECT_FALSE(nfe.NotasFiscais().VerificarAssinatura(erros));
    EXPECT_EQ(erros, QStringLiteral("Nenhuma NFCe carregada"));
    nfe.Configuracoes().Geral().SetModeloDF(moNFe);
    EXPECT_FALSE(nfe.NotasFiscais().VerificarAssinatura(erros));
    EXPECT_EQ(erros, QStringLiteral("Nenhuma NFe carregada"));
    EXPECT_TRUE(nfe.NotasFiscais().ValidarRegrasdeNegocios(erros));

    Configurar(nfe, moNFe);
    QStringList assinadas;
    for (int n : {31, 32}) {
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.NFe().Ide.nNF = n;
        nota.Assinar();
        assinadas << nota.XMLAssinado();
    }
    ASSERT_TRUE(nfe.NotasFiscais().VerificarAssinatura(erros)) << erros.toStdString();
    EXPECT_TRUE(erros.isEmpty());

    // The second note's text changed after signing.
    nfe.NotasFiscais().Clear();
    nfe.NotasFiscais().LoadFromString(assinadas[0]);
    nfe.NotasFiscais().LoadFromString(QString(assinadas[1]).replace(QLatin1String("REFRIGERANTE"), QLatin1String("REFRIGERANTX")));
    ASSERT_EQ(nfe.NotasFiscais().Count(), 2);
    EXPECT_FALSE(nfe.NotasFiscais().VerificarAssinatura(erros));
    EXPECT_TRUE(erros.startsWith(QStringLiteral("Falha na validação da assinatura da nota: 32\r\n"))) << erros.toStdString();
    EXPECT_TRUE(erros.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(erros.count(QStringLiteral("Falha na validação")), 1);
}

// Without a printout each operation refuses with its message; with one, it prints every loaded note
// (no particular note).
TEST_F(ListaNotas, ImpressoesDaLista)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    nfe.NotasFiscais().LoadFromString(Nota(nfe, 41));
    QStringList log;
    nfe.OnGerarLog = [&log](const QString& linha, bool&) { log << linha; };
    TNotasFiscais& l = nfe.NotasFiscais();
    const struct {
        const char* operacao;
        std::function<void()> chamar;
    } casos[] = {
        {"ImprimirDANFE", [&] { l.Imprimir(); }},
        {"ImprimirDANFECancelado", [&] { l.ImprimirCancelado(); }},
        {"ImprimirDANFEResumido", [&] { l.ImprimirResumido(); }},
        {"ImprimirDANFEPDF", [&] { l.ImprimirPDF(); }},
        {"ImprimirDANFEResumidoPDF", [&] { l.ImprimirResumidoPDF(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        try {
            c.chamar();
            ADD_FAILURE() << "sem DANFE a impressão não foi recusada";
        } catch (const ZIZOrUDiZavirevir& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Componente DANFE não associado."));
        }
        EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("ERRO: Componente DANFE não associado."));
    }
    DANFEFalso danfe;
    nfe.SetDANFE(&danfe);
    QStringList esperado;
    for (const auto& c : casos) {
        c.chamar();
        esperado << QString::fromLatin1(c.operacao) + QLatin1Char(':');
    }
    EXPECT_EQ(danfe.chamadas, esperado);
    nfe.SetDANFE(nullptr);
}

// Saving every note under the folder given, each under its own key.
TEST_F(ListaNotas, GravarXMLDeCadaNota)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFe, true, false);
    nfe.NotasFiscais().LoadFromString(Nota(nfe, 51) + Nota(nfe, 52));
    const QString pasta = m_pasta.filePath(QStringLiteral("saida/"));
    ASSERT_TRUE(nfe.NotasFiscais().GravarXML(pasta));
    for (qsizetype i = 0; i < 2; ++i) {
        const NotaFiscal& n = nfe.NotasFiscais()[i];
        EXPECT_EQ(n.NomeArq(), pasta + n.NumID() + QStringLiteral("-nfe.xml"));
        EXPECT_TRUE(QFile::exists(n.NomeArq()));
    }
}
