// The INI form of a note: the syntax, the value forms, the second names and defaults, the text the
// writer gives, full round trips that sign and validate, and readings that fail and leave nothing.
#include "ComparacaoNFe.h"
#include "NotaCompleta.h"
#include "NotaTeste.h"

#include <PastaPrograma.h>
#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovNFeIni.h>
#include <vovRotinasIni.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace testsupport;

namespace {

// Gives a test a program folder of its own: gtest builds a fresh fixture object for each TEST_F,
// so the temporary directory and what a test writes there are gone before the next one starts.
class NFeIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against an
        // invalid folder; TearDown still runs.
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    // The program folder is set outside the fixture and outlives it. TearDown runs before m_pasta
    // is destroyed, so the setting is reset before its directory is deleted.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QTemporaryDir m_pasta;
};

// A text (with "\n" for the line breaks) read into a new model as a note of the list would be.
std::unique_ptr<TNFe> Ler(const QString& texto, const std::function<void(TNFe&)>& antes = {})
{
    auto nfe = std::make_unique<TNFe>();
    // The hook runs before the reading, so a test can plant a value and see whether a text without
    // that key leaves it alone; NomesEPadroes does this with the street number.
    if (antes)
        antes(*nfe);
    TMemIniFile ini;
    // The argument may be a path as well as the text itself: Sintaxe passes the name of a file it
    // has just written. An exception from here or from LerIni goes through to the caller, where
    // Erro picks up the message.
    CarregarIniDeArquivoOuTexto(texto, ini);
    TNFeIni::LerIni(ini, *nfe, TNFeIniPadroes());
    return nfe;
}
// Literals and the const char* fields of the case tables come in here and are decoded as UTF-8, so
// accented values such as "três" reach the reader intact.
std::unique_ptr<TNFe> Ler(const char* texto) { return Ler(QString::fromUtf8(texto)); }

// Turns the outcome of f into a text that can be compared: the message of a plat::Erro, or a fixed
// phrase when f returns normally, so a missing failure shows up as a mismatch. Another type of
// exception is not caught and fails the test.
QString Erro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("sem exceção");
}

// What no INI form carries, made alike in both models before they are compared.
void SemOQueOIniNaoLeva(TNFe& nfe)
{
    // The written infRespTec section has just CNPJ, xContato, email and fone, as TextoEscrito
    // checks, so these two cannot come back from a text.
    nfe.infRespTec.idCSRT = 0;
    nfe.infRespTec.hashCSRT.clear();
    // The value chosen does not matter, as long as both models pass through here before Diferencas
    // compares them.
    for (qsizetype i = 0; i < nfe.Det.Count(); ++i)
        nfe.Det[i].Imposto.ISSQN.indISSRet = iirSim;
}

// Lists the section names in the order written, a repeated one twice. Taking size - 2 characters
// from position 1 drops both brackets: "[pag001]" has 8 characters and gives the 6 of "pag001".
QStringList Secoes(const QString& ini)
{
    QStringList r;
    for (const QString& linha : ini.split(QStringLiteral("\r\n")))
        if (linha.startsWith(QLatin1Char('[')))
            r << linha.mid(1, linha.size() - 2);
    return r;
}

// Walks the text once and switches dentro at each header, so the keys of one section are gathered
// in written order. The name must match in case, unlike in the reader. The first '=' ends the key,
// so a value may hold others.
QStringList Chaves(const QString& ini, const QString& secao)
{
    QStringList r;
    bool dentro = false;
    for (const QString& linha : ini.split(QStringLiteral("\r\n"))) {
        if (linha.startsWith(QLatin1Char('[')))
            dentro = linha == QLatin1Char('[') + secao + QLatin1Char(']');
        else if (dentro)
            r << linha.left(linha.indexOf(QLatin1Char('=')));
    }
    return r;
}

}  // namespace

// Names in any case, second names, comments, the end mark, gaps, sections without keys, repeated
// sections and keys, and the escapes of a text against those of a file.
TEST_F(NFeIni, Sintaxe)
{
    // One row is a name for the failure output, the text to read and the checks on the resulting
    // model. An ASSERT inside a lambda leaves just that lambda, so the rows after it still run.
    const struct Caso {
        const char* nome;
        const char* texto;
        std::function<void(const TNFe&)> conferir;
    } casos[] = {
        {"nomes em qualquer caixa", "[IDENTIFICACAO]\nNATOP=VENDA\nsErIe=7\n[nfref001]\nTIPO=nfe\nREFNFE=X\n",
         [](const TNFe& n) {
             // The value of TIPO is accepted in lower case too, not just the section and key
             // names.
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA"));
             EXPECT_EQ(n.Ide.serie, 7);
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].refNFe, QStringLiteral("X"));
         }},
        {"ide sem Identificacao", "[ide]\nnatOp=DO IDE\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("DO IDE")); }},
        {"Identificacao antes de ide", "[ide]\nnatOp=DO IDE\n[Identificacao]\nSerie=2\n",
         [](const TNFe& n) {
             // Once Identificacao has a key, ide is not consulted, not even for the keys
             // Identificacao lacks: natOp stays empty instead of becoming "DO IDE".
             EXPECT_EQ(n.Ide.natOp, QString());
             EXPECT_EQ(n.Ide.serie, 2);
         }},
        {"comentários e linhas antes da primeira seção", "natOp=FORA\n; [Identificacao]\n[Identificacao]\n  ;natOp=COMENTADA\nnatOp=DENTRO\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("DENTRO")); }},
        {"vazia difere de ausente", "[Identificacao]\nverProc=\n[Emitente]\nxPais=\n",
         [](const TNFe& n) {
             // A key that is present without a value yields the empty text and suppresses the
             // default. The recipient, whose section is absent, gets "BRASIL".
             EXPECT_EQ(n.Ide.verProc, QString());
             EXPECT_EQ(n.Emit.EnderEmit.xPais, QString());
             EXPECT_EQ(n.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
         }},
        {"FIM encerra a lista", "[pag001]\ntPag=01\n[pag002]\ntPag=FIM\n[pag003]\ntPag=03\n",
         [](const TNFe& n) { EXPECT_EQ(n.pag.Count(), 1); }},
        {"lacuna: 001, 002 e 004 dão duas", "[pag001]\ntPag=01\n[pag002]\ntPag=03\n[pag004]\ntPag=04\n",
         [](const TNFe& n) {
             // The numbering is followed from 001 and stops at the first missing number. With 003
             // absent, 004 is not reached, and the second entry is the one with tPag=03.
             ASSERT_EQ(n.pag.Count(), 2);
             EXPECT_EQ(n.pag[1].tPag, fpCartaoCredito);
         }},
        {"seção sem chaves é ausente", "[Identificacao]\n[ide]\nnatOp=DO IDE\n[Emitente]\n[emit]\nxNome=DO EMIT\n",
         [](const TNFe& n) {
             // A header with nothing under it must not hide the second name of its section: here
             // the values come from ide and emit.
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("DO IDE"));
             EXPECT_EQ(n.Emit.xNome, QStringLiteral("DO EMIT"));
         }},
        {"seção repetida é uma, chave repetida fica com a primeira",
         "[Identificacao]\nnatOp=PRIMEIRA\nnatOp=SEGUNDA\n[Emitente]\nxNome=E\n[IDENTIFICACAO]\nSerie=9\nnatop=TERCEIRA\n",
         [](const TNFe& n) {
             // The second header, in another case, continues the first section: Serie=9 is added,
             // while "TERCEIRA" loses to the natOp already there, just as "SEGUNDA" does.
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("PRIMEIRA"));
             EXPECT_EQ(n.Ide.serie, 9);
         }},
        {"escape num texto", "[Identificacao]\nnatOp=A\\x3DB\\x4\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, QStringLiteral("A=B\\x4")); }},
        {"quebras de linha CR sozinho", "[Identificacao]\rnatOp=CR\r[Emitente]\rxNome=E\r",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.natOp, QStringLiteral("CR"));
             EXPECT_EQ(n.Emit.xNome, QStringLiteral("E"));
         }},
    };
    for (const Caso& c : casos) {
        // Adds the name of the row to the failure messages raised inside the lambda, which by
        // themselves point to a line but not to a case.
        SCOPED_TRACE(c.nome);
        // The model that Ler returns is a temporary that lives until the end of this statement, so
        // the reference given to the lambda is valid during the checks and must not be kept.
        c.conferir(*Ler(c.texto));
    }

    // In a file the escape stays as written; a file without a mark that is no UTF-8 is Windows-1252.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nota.ini"));
    // The same value in two encodings. In the first, 0x80, 0xE7 and 0xE3 are the euro sign, ç and
    // ã of Windows-1252 and form no valid UTF-8; the second starts with the UTF-8 mark EF BB BF.
    // Both must give one and the same string.
    for (const QByteArray& bytes : {QByteArray("[Identificacao]\r\nnatOp=A\\x3DB \x80 Opera\xe7\xe3o\r\n"),
                                    QByteArray("\xef\xbb\xbf[Identificacao]\r\nnatOp=A\\x3DB \xe2\x82\xac Opera\xc3\xa7\xc3\xa3o\r\n")}) {
        QFile f(arquivo);
        // WriteOnly truncates, so the second form replaces the first under the same path.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffered bytes before Ler opens the file by name.
        f.close();
        EXPECT_EQ(Ler(arquivo)->Ide.natOp, QStringLiteral("A\\x3DB € Operação"));
    }
}

// Numbers with a comma or a point, exact rounding to four places, hexadecimal whole numbers, and
// the dates: the strict kinds fail with the raw text.
TEST_F(NFeIni, Valores)
{
    // Ties go to the even digit: 0,00005 gives 0, 0,00015 gives 0.0002 and 2,00025 gives 2.0002.
    // The tiny excess in 2,000250000000000000001 is no tie and gives 2.0003, which a reading
    // through a double would lose. A text with both separators, such as 1.234,5, is no number and
    // gives 0.
    const struct {
        const char* qCom;
        const char* esperado;
    } numeros[] = {{"1,5", "1.5"}, {"1.5", "1.5"}, {" 2 ", "2"}, {"1.234,5", "0"}, {"abc", "0"}, {"", "0"},
                   {"0,00005", "0"}, {"0,00015", "0.0002"}, {"2,00025", "2.0002"}, {"2,000250000000000000001", "2.0003"},
                   {"-3,25", "-3.25"}};
    for (const auto& n : numeros) {
        const auto nfe = Ler(QStringLiteral("[Produto001]\ncProd=1\nqCom=%1\n").arg(QString::fromLatin1(n.qCom)));
        ASSERT_EQ(nfe->Det.Count(), 1);
        EXPECT_EQ(nfe->Det[0].Prod.qCom, D(n.esperado)) << n.qCom;
        // The scale is 4 for whole numbers and for the zero that stands in for an unreadable text,
        // not just for values that had four places.
        EXPECT_EQ(nfe->Det[0].Prod.qCom.escala(), 4) << n.qCom;
    }
    // The unit price is not cut to four places as the quantity is: its 13 decimals must survive,
    // and the comparison has no tolerance.
    EXPECT_EQ(Ler("[Produto001]\ncProd=1\nvUnCom=0,1234567890123\n")->Det[0].Prod.vUnCom, 0.1234567890123);
    // The prefix marks a hexadecimal number in either case: 0x1F is 16 + 15 = 31 and 0X10 is 16.
    // Without it, 1F is no number.
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.serie, 31);
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.nNF, 16);
    // An int that is no number gives its default.
    EXPECT_EQ(Ler("[Identificacao]\nSerie=0x1F\nnNF=0X10\nCodigo=1F\n")->Ide.cNF, 0);

    // The day comes first, and 5/3/2024 needs no leading zeros. "0", the empty text and 30/12/1899
    // all mean no date; the last is what DataHoraParaTexto writes for a null date, so a missing
    // date survives a round trip.
    const struct {
        const char* valor;
        QDateTime esperado;
    } datas[] = {{"0", QDateTime()}, {"", QDateTime()}, {"30/12/1899", QDateTime()}, {"05/03/2024", DH(2024, 3, 5)},
                 {"05-03-2024", DH(2024, 3, 5)}, {"05-03-2024 08:07:09", DH(2024, 3, 5, 8, 7, 9)}, {"5/3/2024 8:07", DH(2024, 3, 5, 8, 7)}};
    for (const auto& d : datas)
        EXPECT_EQ(Ler(QStringLiteral("[Identificacao]\ndEmi=%1\n").arg(QString::fromLatin1(d.valor)))->Ide.dEmi, d.esperado) << d.valor;

    // These kinds do not fall back to a default. An empty qVol raises an error, while an empty
    // qCom in the table above gives 0. Month 13 is refused rather than read with day and month
    // swapped, and the last row shows that the error also comes through from a section nested
    // three levels deep.
    const struct {
        const char* texto;
        const char* mensagem;
    } falhas[] = {
        {"[Identificacao]\ndEmi=32/01/2024\n", "'32/01/2024' não é uma data e hora válida"},
        {"[Identificacao]\ndEmi=05/13/2024\n", "'05/13/2024' não é uma data e hora válida"},
        {"[Volume001]\nesp=CAIXA\nqVol=\n", "'' não é um número inteiro válido"},
        {"[Volume001]\nqVol=2,5\n", "'2,5' não é um número inteiro válido"},
        {"[forDia001]\ndia=três\n", "'três' não é um número inteiro válido"},
        {"[Produto001]\ncProd=1\n[DI001001]\nnDi=1\n[LADI001001001]\nnAdicao=um\n", "'um' não é um número inteiro válido"},
    };
    for (const auto& f : falhas)
        EXPECT_EQ(Erro([&] { Ler(f.texto); }), QString::fromUtf8(f.mensagem)) << f.texto;
    // An absent quantity of a volume is 0.
    EXPECT_EQ(Ler("[Volume001]\nMarca=X\n")->Transp.Vol[0].qVol, 0);
}

// Which of two names wins, what an absent key gives, and what the reader infers.
TEST_F(NFeIni, NomesEPadroes)
{
    // The competing names carry different values, so the number that arrives tells which key was
    // read.
    const struct Caso {
        const char* nome;
        const char* texto;
        std::function<void(const TNFe&)> conferir;
    } casos[] = {
        {"Codigo sobre cNF, Numero sobre nNF", "[Identificacao]\ncNF=1\nCodigo=2\nnNF=3\nNumero=4\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.cNF, 2);
             EXPECT_EQ(n.Ide.nNF, 4);
         }},
        {"Emissao sobre dEmi sobre dhEmi", "[Identificacao]\ndhEmi=01/01/2024\ndEmi=02/01/2024\nEmissao=03/01/2024\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.dEmi, DH(2024, 1, 3)); }},
        {"dEmi sobre dhEmi", "[Identificacao]\ndhEmi=01/01/2024\ndEmi=02/01/2024\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.dEmi, DH(2024, 1, 2)); }},
        {"ValorBase sobre vBC", "[Produto001]\ncProd=1\n[ICMS001]\nCST=00\nvBC=1\nValorBase=2\n[II001]\nvBC=3\nValorBase=4\n",
         [](const TNFe& n) {
             // Both groups are in one text because the rule must hold in each of them; the II
             // field is spelled vBc in the model.
             EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, D("2"));
             EXPECT_EQ(n.Det[0].Imposto.II.vBc, D("4"));
         }},
        {"modelo 65, série 1 e verProc VOZaNFe quando ausentes", "[Identificacao]\nnatOp=X\n",
         [](const TNFe& n) {
             // Ler passes a default-built TNFeIniPadroes, so these are the values with nothing set
             // there. The text has no infNFe and no Emitente section either, hence the version 4.0
             // and the CRT.
             EXPECT_EQ(n.Ide.modelo, 65);
             EXPECT_EQ(n.Ide.serie, 1);
             EXPECT_EQ(n.Ide.verProc, QStringLiteral("VOZaNFe"));
             EXPECT_EQ(n.Ide.tpNF, tnSaida);
             EXPECT_EQ(n.Ide.tpImp, tiRetrato);
             EXPECT_EQ(n.Emit.CRT, crtRegimeNormal);
             EXPECT_EQ(n.infNFe.Versao(), 4.0);
         }},
        {"uTrib e qTrib dos comerciais", "[Produto001]\ncProd=1\nUnidade=CX\nqCom=1\nQuantidade=2,5\nvUnCom=3,5\nqTrib=\n",
         [](const TNFe& n) {
             // The absent uTrib and vUnTrib are copied from the commercial fields, and so is qTrib
             // although its key is present but empty. The quantity copied is 2.5, since Quantidade
             // wins over qCom=1.
             const TProd& p = n.Det[0].Prod;
             EXPECT_EQ(p.uTrib, QStringLiteral("CX"));
             EXPECT_EQ(p.qCom, D("2.5"));
             EXPECT_EQ(p.qTrib, D("2.5"));
             EXPECT_EQ(p.vUnTrib, 3.5);
         }},
        {"cUF da UF do emitente", "[Emitente]\nUF=SC\ncMun=4205407\n",
         [](const TNFe& n) {
             // Nothing but the issuer's address is given: the state SC becomes code 42, and the
             // issuer's city also becomes the city of the taxable event.
             EXPECT_EQ(n.Ide.cUF, 42);
             EXPECT_EQ(n.Ide.cMunFG, 4205407);
         }},
        {"cUF 0 para UF desconhecida", "[Emitente]\nUF=XX\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.cUF, 0); }},
        {"cUF e cMunFG da Identificacao quando o emitente não os dá",
         "[Identificacao]\ncUF=35\ncMunFG=3550308\n[Emitente]\nUF=SC\ncMun=4205407\n",
         [](const TNFe& n) {
             // UF and cMun of the issuer merely fill gaps, so the values of Identificacao stay.
             // The next case differs: there the issuer has cUF and CidadeCod, and those override
             // Identificacao.
             EXPECT_EQ(n.Ide.cUF, 35);
             EXPECT_EQ(n.Ide.cMunFG, 3550308);
         }},
        {"os do emitente vencem", "[Identificacao]\ncUF=35\ncMunFG=3550308\n[Emitente]\ncUF=42\nCidadeCod=4205407\n",
         [](const TNFe& n) {
             // 42 replaces 35 and 4205407 replaces 3550308. CidadeCod also serves as a second name
             // for the city of the issuer's address.
             EXPECT_EQ(n.Ide.cUF, 42);
             EXPECT_EQ(n.Ide.cMunFG, 4205407);
             EXPECT_EQ(n.Emit.EnderEmit.cMun, 4205407);
         }},
        {"nro fica como estava", "[Emitente]\nxLgr=RUA\n[Destinatario]\nNumero=10\n",
         [](const TNFe& n) {
             // "SEM NUMERO" is planted by the hook in the loop below before the text is read. An
             // Emitente section without a number must not clear it.
             EXPECT_EQ(n.Emit.EnderEmit.nro, QStringLiteral("SEM NUMERO"));
             EXPECT_EQ(n.Dest.EnderDest.nro, QStringLiteral("10"));
         }},
        {"Tipo inferido das referências",
         "[NFref001]\nCNPJ=11222333000181\nnNF=5\n[NFref002]\nrefCTe=C\n[NFref003]\nIE=ISENTO\nCPF=11144477735\n[NFref004]\nnECF=7\nmod=2C\n"
         "[NFref005]\nTipo=NFe\nrefNFe=K\n[NFref006]\nCPF=11144477735\n[NFref007]\nrefNFe=NAO\n",
         [](const TNFe& n) {
             // Seven sections give five references. CNPJ, refCTe, IE and nECF each settle the kind
             // when Tipo is missing. A CPF alone does not, so section 006 ends the list and the
             // refNFe in 007 is not reached, although it would be clear by itself.
             ASSERT_EQ(n.Ide.NFref.Count(), 5);
             EXPECT_EQ(n.Ide.NFref[0].RefNF.CNPJ, QStringLiteral("11222333000181"));
             EXPECT_EQ(n.Ide.NFref[0].RefNF.nNF, 5);
             EXPECT_EQ(n.Ide.NFref[1].refCTe, QStringLiteral("C"));
             EXPECT_EQ(n.Ide.NFref[2].RefNFP.CNPJCPF, QStringLiteral("11144477735"));
             EXPECT_EQ(n.Ide.NFref[3].RefECF.nECF, QStringLiteral("7"));
             EXPECT_EQ(n.Ide.NFref[3].RefECF.modelo, ECFModRef2C);
             EXPECT_EQ(n.Ide.NFref[4].refNFe, QStringLiteral("K"));
         }},
        {"modelo do ECF também de modelo, mod vence", "[NFref001]\nTipo=ECF\nmodelo=2B\nnCOO=1\n[NFref002]\nTipo=ECF\nmodelo=2B\nmod=2D\nnCOO=2\n",
         [](const TNFe& n) {
             // The first section has just modelo and gives 2B; in the second, mod=2D wins over
             // modelo=2B.
             EXPECT_EQ(n.Ide.NFref[0].RefECF.modelo, ECFModRef2B);
             EXPECT_EQ(n.Ide.NFref[1].RefECF.modelo, ECFModRef2D);
         }},
        {"LADI e adi misturados", "[Produto001]\ncProd=1\n[DI001001]\nNumeroDI=D1\n[LADI001001001]\nnAdicao=1\n[adi001001002]\nNumeroAdicao=2\n"
                                  "[adi001001003]\nnAdicao=3\n[LADI001001003]\nnAdicao=30\n",
         [](const TNFe& n) {
             // The two section names are chosen number by number, so one list may mix them. Number
             // 003 exists under both, and LADI wins with 30 over 3. The second entry has no
             // sequence number and takes its position, 2.
             const TAdiCollection& a = n.Det[0].Prod.DI[0].adi;
             ASSERT_EQ(a.Count(), 3);
             EXPECT_EQ(a[1].nAdicao, 2);
             EXPECT_EQ(a[1].nSeqAdi, 2);
             EXPECT_EQ(a[2].nAdicao, 30);
         }},
        {"vTroco da última seção de pagamento", "[pag001]\ntPag=01\nvTroco=5\n[pag002]\ntPag=03\n",
         [](const TNFe& n) { EXPECT_EQ(n.pag.vTroco, D("0")); }},
        {"det sem Produto, cProd vazio continua", "[det001]\nCodigo=A\n[Produto002]\ncProd=\n[det002]\ncProd=B\n[Produto003]\ncProd=FIM\n",
         [](const TNFe& n) {
             // det001 is used because there is no Produto001. For item 2, Produto002 wins over
             // det002 and its empty cProd is kept; an empty code does not end the list, while
             // "FIM" in 003 does. The item number comes from the position.
             ASSERT_EQ(n.Det.Count(), 2);
             EXPECT_EQ(n.Det[0].Prod.cProd, QStringLiteral("A"));
             EXPECT_EQ(n.Det[1].Prod.cProd, QString());
             EXPECT_EQ(n.Det[1].Prod.nItem, 2);
         }},
        {"ICMS só com CSOSN, IPI de CST desconhecido, PIS-ST por Quantidade",
         "[Produto001]\ncProd=1\n[ICMS001]\nCSOSN=102\n[IPI001]\nCST=77\nvIPI=9\n[PISST001]\nQuantidade=2\n"
         "[COFINSST001]\nValorBase=\nQuantidade=\nvBC=5\n[ISSQN001]\nvBC=0\n",
         [](const TNFe& n) {
             // With CSOSN alone, CST keeps its initial value. The unknown IPI code 77 drops the
             // group, so vIPI=9 is not taken. In COFINSST the vBC=5 does not replace the empty
             // ValorBase. The zero vBC in ISSQN001 raises no error although cMunFG is missing;
             // LeituraQueFalhaNaoDeixaNada shows that a vBC of 10 does.
             const TImposto& i = n.Det[0].Imposto;
             EXPECT_EQ(i.ICMS.CSOSN, csosn102);
             EXPECT_EQ(i.ICMS.CST, cst00);
             EXPECT_EQ(i.IPI.CST, ipi00);
             EXPECT_EQ(i.IPI.vIPI, D("0"));
             EXPECT_EQ(i.PISST.qBCProd, D("2"));
             EXPECT_EQ(i.COFINSST.vBC, D("0"));
         }},
        {"ValorServicos do Total sobre vServ", "[Total]\nValorServicos=9\n[ISSQNtot]\nvServ=1\nvBC=2\n",
         [](const TNFe& n) {
             // A single group is filled from two sections: the service value comes from Total, 9
             // over 1, and the base from ISSQNtot.
             EXPECT_EQ(n.Total.ISSQNtot.vServ, D("9"));
             EXPECT_EQ(n.Total.ISSQNtot.vBC, D("2"));
         }},
        {"lacres e lacre, exporta e compra", "[Volume001]\nMarca=M\n[lacres001001]\nnLacre=A\n[Lacre001002]\nnLacre=B\n"
                                              "[exporta]\nUFembarq=\nUFSaidaPais=RS\n[compra]\nxCont=C\n",
         [](const TNFe& n) {
             // As with LADI and adi, the name of the seal section may change from one number to
             // the next. The empty UFembarq does not stop the exporta section from being read.
             ASSERT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
             EXPECT_EQ(n.Transp.Vol[0].Lacres[1].nLacre, QStringLiteral("B"));
             EXPECT_EQ(n.exporta.UFSaidaPais, QStringLiteral("RS"));
             EXPECT_EQ(n.compra.xCont, QStringLiteral("C"));
         }},
        {"medicamento de 3.10 pelo lote, Retirada pelo CPF, autXML só com dígitos",
         "[Produto001]\ncProd=1\n[med001001]\nnLote=L1\nvPMC=2\n[Retirada]\nCPF=11144477735\nxNome=R\n[Entrega]\nxNome=SEM DOC\n"
         "[autXML001]\nCNPJ=11.222.333/0001-81\n[autXML002]\nCPF=-\n",
         [](const TNFe& n) {
             // Retirada is read because it has a CPF, while Entrega has a name but no document and
             // stays empty. The autXML document is stripped to its digits; "-" leaves none, so
             // that entry is not added.
             ASSERT_EQ(n.Det[0].Prod.med.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.med[0].nLote, QStringLiteral("L1"));
             EXPECT_EQ(n.Retirada.xNome, QStringLiteral("R"));
             EXPECT_EQ(n.Entrega.xNome, QString());
             ASSERT_EQ(n.autXML.Count(), 1);
             EXPECT_EQ(n.autXML[0].CNPJCPF, QStringLiteral("11222333000181"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The hook applies to every row, so a new case that looks at the issuer's street number
        // starts from "SEM NUMERO" and not from an empty text.
        c.conferir(*Ler(QString::fromUtf8(c.texto), [](TNFe& n) { n.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO"); }));
    }
}

// The sections in their order, every key of a written section, CR LF after every line and no blank
// line; the key error for both models, and a list too long for three digits.
TEST_F(NFeIni, TextoEscrito)
{
    TVOZaNFe comp;
    Configurar(comp, moNFe, true, false);
    NotaFiscal& nota = *comp.NotasFiscais().Add();
    PreencherCompleta(nota.NFe(), false);
    // Must come before GerarNFeIni, which refuses a note whose access key is not valid, as the
    // loop at the end of this test shows for a note that has no XML yet.
    nota.GerarXML();
    const QString ini = nota.GerarNFeIni();

    EXPECT_TRUE(ini.endsWith(QStringLiteral("xMotivo=Autorizado o uso da NF-e\r\n")));
    EXPECT_FALSE(ini.contains(QStringLiteral("\r\n\r\n")));
    // Looks for an LF without a CR before it, or a CR without an LF after it, so a line break made
    // in any other way is found.
    EXPECT_FALSE(ini.contains(QRegularExpression(QStringLiteral("[^\r]\n|\r[^\n]"))));
    // The order is part of the format. The sections of an item follow its Produto section before
    // the next item starts, and each level adds three digits: LADI001001002 is item 1, DI 1,
    // addition 2.
    const QStringList esperadas = {
        "infNFe", "Identificacao", "NFRef001", "NFRef002", "NFRef003", "NFRef004", "NFRef005", "Emitente", "Destinatario",
        "Retirada", "Entrega", "autXML001", "autXML002",
        "Produto001", "NVE001001", "NVE001002", "Rastro001001", "Rastro001002", "DI001001", "LADI001001001", "LADI001001002",
        "detExport001001", "detExport001002", "impostoDevol001", "Veiculo001", "ICMS001", "ICMSUFDEST001", "IPI001", "II001",
        "PIS001", "PISST001", "COFINS001", "COFINSST001",
        "Produto002", "Medicamento002001", "ICMS002", "ICMSUFDEST002", "IPI002", "PIS002", "COFINS002",
        "Produto003", "Arma003001", "Arma003002", "ICMS003", "ICMSUFDEST003", "PIS003", "COFINS003",
        "Produto004", "Combustivel004", "CIDE004", "encerrante004", "ICMSComb004", "ICMSInter004", "ICMSCons004", "ICMS004",
        "ICMSUFDEST004", "PIS004", "COFINS004",
        "Produto005", "ICMS005", "ICMSUFDEST005", "PIS005", "COFINS005", "ISSQN005",
        "Total", "ISSQNtot", "retTrib", "Transportador", "Reboque001", "Reboque002", "Volume001", "Lacre001001", "Lacre001002",
        "Volume002", "Lacre002001", "Lacre002002", "Fatura", "Duplicata001", "Duplicata002", "pag001", "pag002",
        "DadosAdicionais", "InfAdic001", "InfAdic002", "ObsFisco001", "procRef001", "procRef002", "Exporta", "Compra", "cana",
        "forDia001", "forDia002", "deduc001", "infRespTec", "procNFe"};
    EXPECT_EQ(Secoes(ini), esperadas);

    // Key names and order are both pinned. The writer mixes the two sets of names the reader
    // accepts, with Codigo for one number and nNF for the other.
    EXPECT_EQ(Chaves(ini, QStringLiteral("Identificacao")).join(QLatin1Char(' ')),
              QStringLiteral("cUF Codigo natOp indPag Modelo Serie nNF dEmi dSaiEnt tpNF idDest cMunFG tpAmb tpImp tpemis finNFe "
                             "indFinal indPres procEmi verProc dhCont xJust"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("Retirada")).join(QLatin1Char(' ')),
              QStringLiteral("CNPJCPF xLgr nro xCpl xBairro cMun xMun UF xNome CEP cPais xPais Fone Email IE"));
    // The keys depend on the kind of CST: item 2 has base and rate as well as quantity and unit
    // rate, item 1 just the percentage form, and item 5 the code alone.
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS002")).join(QLatin1Char(' ')), QStringLiteral("CST vBC pPIS qBCProd vAliqProd vPIS"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS001")).join(QLatin1Char(' ')), QStringLiteral("CST vBC pPIS vPIS"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("PIS005")).join(QLatin1Char(' ')), QStringLiteral("CST"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("pag001")).join(QLatin1Char(' ')), QStringLiteral("tPag vPag indPag tpIntegra CNPJ tBand cAut"));
    // The change is a single value of the note but is written in the last payment section. The
    // reader takes it from the last one too, so written under pag001 it would come back as 0.
    EXPECT_EQ(Chaves(ini, QStringLiteral("pag002")).last(), QStringLiteral("vTroco"));
    EXPECT_EQ(Chaves(ini, QStringLiteral("infRespTec")).join(QLatin1Char(' ')), QStringLiteral("CNPJ xContato email fone"));
    // The three counts guard the rule that a written section lists its keys even when they are
    // zero, as vICMSUFRemet=0 below shows. A key added to the writer means raising the count here.
    EXPECT_EQ(Chaves(ini, QStringLiteral("ICMS001")).size(), 42);
    EXPECT_EQ(Chaves(ini, QStringLiteral("Total")).size(), 23);
    EXPECT_EQ(Chaves(ini, QStringLiteral("Produto001")).size(), 32);
    // The value forms: shortest decimal with a comma, a date-time without the time at midnight.
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nqCom=3,1234\r\nvUnCom=12,3456789012\r\nvProd=38,56\r\n")));
    // The CR LF on both sides pins the whole line, so extra characters after the value would fail
    // the check too.
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndhCont=05/03/2024 07:30:15\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\ndFab=01/01/2024\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nvICMSUFRemet=0\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("[infNFe]\r\nID=") + nota.NFe().infNFe.ID + QStringLiteral("\r\nVersao=4\r\n")));
    // The text of a list with one note is that note's own text, with nothing added around it.
    EXPECT_EQ(comp.NotasFiscais().GerarIni(), ini);

    // A payment-less note writes no change; a stand-alone IPI at its initial state is not written.
    TNFe vazio;
    // The ID is borrowed from the filled note, so the key is valid while the rest of the model
    // keeps its initial state.
    vazio.infNFe.ID = nota.NFe().infNFe.ID;
    const QString ini2 = TNFeIni::GerarIni(vazio);
    EXPECT_FALSE(ini2.contains(QStringLiteral("vTroco")));
    // Fifteen significant digits are kept: ten before the comma leave five after it. The same
    // limit turns 0.1 + 0.2, which is slightly above 0.3 as a double, into "0,3" further down.
    EXPECT_EQ(TNFeIni::DecimalParaTexto(D("1234567890.12345678")), QStringLiteral("1234567890,12346"));
    EXPECT_EQ(TNFeIni::DecimalParaTexto(D("-0.5")), QStringLiteral("-0,5"));
    EXPECT_EQ(TNFeIni::RealParaTexto(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(TNFeIni::DataHoraParaTexto(QDateTime()), QStringLiteral("30/12/1899"));

    for (const TvovModeloDF modelo : {moNFe, moNFCe}) {
        TVOZaNFe c;
        Configurar(c, modelo, true, false);
        NotaFiscal& n = *c.NotasFiscais().Add();
        Preencher(n.NFe());
        const QString prefixo = modelo == moNFe ? QStringLiteral("NFe") : QStringLiteral("NFCe");
        // The note is filled but has no XML yet, and so no valid key. The start of the message
        // follows the model of the document.
        EXPECT_EQ(Erro([&] { n.GerarNFeIni(); }), prefixo + QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
        n.GerarXML();
        n.NFe().infNFe.ID.chop(1);
        n.NFe().infNFe.ID += QLatin1Char(n.NFe().infNFe.ID.endsWith(QLatin1Char('9')) ? '0' : '9');
        EXPECT_EQ(Erro([&] { n.GerarNFeIni(); }), prefixo + QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
    }

    // Three digits number sections up to 999, so entry 1000 has no section name; the writer must
    // refuse the note rather than cut the list.
    for (int i = 0; i < 1000; ++i)
        vazio.pag.New();
    EXPECT_EQ(Erro([&] { TNFeIni::GerarIni(vazio); }), QStringLiteral("Lista pag com mais de 999 entradas."));
}

// Written and read back into a new note of the list, a full NF-e and a full NFC-e are the same
// model; the regenerated XML, signed, passes the schema and xmlsec1.
TEST_F(NFeIni, IdaEVolta)
{
    for (const bool nfce : {false, true}) {
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        TVOZaNFe comp;
        Configurar(comp, nfce ? moNFCe : moNFe);
        comp.Configuracoes().Geral().SetFormaEmissao(nfce ? teNormal : teSVCAN);
        NotaFiscal& original = *comp.NotasFiscais().Add();
        PreencherCompleta(original.NFe(), nfce);
        original.GerarXML();
        const QString ini = comp.NotasFiscais().GerarIni();

        // LoadFromIni adds to the list it is called on, so the original stays at index 0 and the
        // note just read is at index 1.
        ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(ini));
        ASSERT_EQ(comp.NotasFiscais().Count(), 2);
        // The reference to the original was taken before the list grew and is still used below, so
        // this test relies on the list keeping its notes at fixed addresses.
        NotaFiscal& lida = comp.NotasFiscais()[1];
        // The text does hold a procNFe section, so empty fields here show that it was passed over,
        // not that it was missing.
        EXPECT_EQ(lida.NFe().procNFe.nProt, QString());
        EXPECT_EQ(lida.NFe().procNFe.cStat, 0);
        EXPECT_FALSE(lida.XMLOriginal().isEmpty());
        // Done after the text was taken, so the changes to the original cannot reach what was
        // written and read.
        SemOQueOIniNaoLeva(original.NFe());
        SemOQueOIniNaoLeva(lida.NFe());
        // The differences are joined into one text, so a failure prints them instead of just a
        // count.
        EXPECT_EQ(Diferencas(original.NFe(), lida.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        // The same text again, but for the protocol, which is never read.
        const QString semProtocolo = ini.left(ini.indexOf(QStringLiteral("[procNFe]")));
        // The 9 is the length of "[procNFe]": the comparison runs up to and including that header
        // and stops before the protocol values, which differ by design.
        EXPECT_EQ(lida.GerarNFeIni().left(semProtocolo.size() + 9), semProtocolo + QStringLiteral("[procNFe]"));

        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (KESTRUNOVA_TEST_SCHEMAS_NFE='"
                         << PastaSchemas().toStdString() << "'): validação pelo schema não executada";
        // The schema lets a note have vehicle and trailers, a wagon or a ferry, not these
        // together. The two are cleared after the comparison, so Diferencas has already covered
        // them.
        lida.NFe().Transp.vagao.clear();
        lida.NFe().Transp.balsa.clear();
        lida.Assinar();
        // Validar throws when the schema rejects the XML; the streamed text then gives the reason.
        EXPECT_NO_THROW(lida.Validar()) << lida.ErroValidacao().toStdString();
        EXPECT_EQ(XmlSec(lida.XMLAssinado()), QString());
    }
}

// A note of layout 3.10 carries its medicine by the batch, and validates against nfe_v3.10.xsd;
// a text of the older writer (the contingency entry as a date, none of the keys added since) reads
// as it always did.
TEST_F(NFeIni, Versao310ETextoAntigo)
{
    {
        TVOZaNFe comp;
        Configurar(comp, moNFe);
        comp.Configuracoes().Geral().SetVersaoDF(ve310);
        NotaFiscal& nota = *comp.NotasFiscais().Add();
        Preencher(nota.NFe());
        // The layout is set both in the configuration and in the model of the note.
        nota.NFe().infNFe.SetVersao(3.10);
        // In layout 3.10 the form of payment belongs to the identification group; 4.00 moved it to
        // the payment group.
        nota.NFe().Ide.indPag = ipVista;
        nota.NFe().Det[0].Prod.cEAN.clear();
        nota.NFe().Det[0].Prod.cEANTrib.clear();
        TmedCollectionItem* med = nota.NFe().Det[0].Prod.med.New();
        med->nLote = QStringLiteral("LOTE7");
        med->qLote = D("10");
        med->dFab = DH(2024, 1, 2);
        med->dVal = DH(2026, 1, 2);
        med->vPMC = D("19.9");
        nota.NFe().Det[0].Imposto.ICMS.CSOSN = csosn102;
        nota.NFe().pag[0].tPag = fpDinheiro;
        nota.GerarXML();
        const QString ini = nota.GerarNFeIni();
        // The section number is the item followed by the batch, and the dates have the day first:
        // 2 January 2024 becomes 02/01/2024.
        EXPECT_TRUE(ini.contains(QStringLiteral("[Medicamento001001]\r\nnLote=LOTE7\r\nqLote=10\r\ndFab=02/01/2024\r\ndVal=02/01/2026\r\nvPMC=19,9\r\n")))
            << ini.toStdString();
        ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(ini));
        NotaFiscal& lida = comp.NotasFiscais()[1];
        EXPECT_EQ(Diferencas(nota.NFe(), lida.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        // The 3.10 schema may be absent even where the 4.00 ones are present, so it has its own
        // check; without it the comparison of the models above still counts.
        if (TemSchemas() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v3.10.xsd"))) {
            lida.Assinar();
            EXPECT_NO_THROW(lida.Validar()) << lida.ErroValidacao().toStdString();
        }
    }

    const auto nfe = Ler("[infNFe]\nVersao=4\n[Identificacao]\ncUF=43\nCodigo=1\nModelo=55\ndEmi=05/03/2024 08:07:09\ndhCont=05/03/2024\n"
                         "tpemis=6\n[Emitente]\nCNPJCPF=11222333000181\nUF=RS\ncMun=4314902\n[Destinatario]\nCNPJCPF=11144477735\nIM=\n"
                         "[Produto001]\ncProd=1\n[PIS001]\nCST=49\n[COFINS001]\nCST=49\n[pag001]\ntPag=01\nvPag=1\nvTroco=0\n"
                         "[procNFe]\nnProt=143240000000001\ncStat=100\n");
    // A contingency entry without a time is read as midnight of that day.
    EXPECT_EQ(nfe->Ide.dhCont, DH(2024, 3, 5));
    EXPECT_EQ(nfe->Ide.tpEmis, teSVCAN);
    EXPECT_EQ(nfe->Ide.modelo, 55);
    EXPECT_EQ(nfe->Ide.cUF, 43);
    EXPECT_EQ(nfe->Ide.cMunFG, 4314902);
    EXPECT_EQ(nfe->Det[0].Imposto.PIS.CST, pis49);
    // The section gives just the CST, so the amounts keep zero instead of raising an error for the
    // absent keys.
    EXPECT_EQ(nfe->Det[0].Imposto.PIS.vBC, D("0"));
    EXPECT_EQ(nfe->autXML.Count(), 0);
    EXPECT_EQ(nfe->infRespTec.CNPJ, QString());
    EXPECT_EQ(nfe->Det[0].Imposto.IPI.CST, ipi00);
    // The protocol is never read: a text cannot make a note look authorised.
    EXPECT_EQ(nfe->procNFe.nProt, QString());
    EXPECT_EQ(nfe->procNFe.cStat, 0);
}

// A reading that fails leaves the list and the note as they were: the text is read into a copy.
TEST_F(NFeIni, LeituraQueFalhaNaoDeixaNada)
{
    TVOZaNFe comp;
    Configurar(comp, moNFe, true, false);
    NotaFiscal& nota = *comp.NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.GerarXML();
    const QString ini = nota.GerarNFeIni();
    const QString xml = nota.XMLOriginal();
    // The filled note has one product. Two more go in before Total, and the third has an ISSQN
    // base of 10 without the city code, so the reading fails after items 1 and 2 have been read; a
    // reader working directly on the note would leave them behind.
    QString comItem3 = ini;
    comItem3.replace(QStringLiteral("[Total]"), QStringLiteral("[Produto002]\r\ncProd=2\r\n[Produto003]\r\ncProd=3\r\n[ISSQN003]\r\nvBC=10\r\n"
                                                               "cListServ=14.01\r\n[Total]"));
    // Two messages are told apart: a path with nothing readable behind it, a folder included, is
    // reported as a file not found, while a text that is neither INI nor taken for a path is
    // reported as invalid.
    const struct {
        const char* nome;
        QString texto;
        QString mensagem;
    } casos[] = {
        {"ISSQN sem cMunFG no item 3", comItem3, QStringLiteral("'' não é um número inteiro válido")},
        {"texto que não é INI nem arquivo", QStringLiteral("<NFe>"), QStringLiteral("String INI informada não é válida.")},
        {"vazio", QString(), QStringLiteral("String INI informada não é válida.")},
        {"nome longo demais", QString(255, QLatin1Char('a')), QStringLiteral("String INI informada não é válida.")},
        {"arquivo ausente", m_pasta.filePath(QStringLiteral("nao.ini")),
         QStringLiteral("Arquivo: %1 não encontrado.").arg(m_pasta.filePath(QStringLiteral("nao.ini")))},
        {"pasta em vez de arquivo", m_pasta.path(), QStringLiteral("Arquivo: %1 não encontrado.").arg(m_pasta.path())},
    };
    QStringList log;
    // A failure has to be reported twice: through this log, with "ERRO: " before it, and as the
    // exception that Erro catches.
    comp.OnGerarLog = [&log](const QString& m, bool&) { log << m; };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same text goes through both ways in: here as a new note, which must not stay in the
        // list, and below into the existing note, which must not change.
        EXPECT_EQ(Erro([&] { comp.NotasFiscais().LoadFromIni(c.texto); }), c.mensagem);
        EXPECT_EQ(comp.NotasFiscais().Count(), 1);
        // Into the note itself: the model and the XML stay.
        auto antes = std::make_unique<TNFe>();
        // NFe() gives the live model, so the state before the reading has to be copied; the
        // comparison means something only as long as Assign copies the nested lists too.
        antes->Assign(nota.NFe());
        EXPECT_EQ(Erro([&] { nota.LerArqIni(c.texto); }), c.mensagem);
        EXPECT_EQ(Diferencas(*antes, nota.NFe()).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(nota.XMLOriginal(), xml);
        // Must be fatal, because last() on an empty list is not allowed.
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), QStringLiteral("ERRO: ") + c.mensagem);
    }
    // Read from a file into the note, the model takes the text over and the XML is made again.
    QFile f(m_pasta.filePath(QStringLiteral("nota.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    ASSERT_TRUE(comp.NotasFiscais().LoadFromIni(f.fileName()));
    // Index 1 is right because none of the failed readings above left a note behind.
    EXPECT_EQ(comp.NotasFiscais()[1].NFe().Det.Count(), 1);
    EXPECT_EQ(comp.NotasFiscais()[1].NFe().infNFe.ID, nota.NFe().infNFe.ID);
}
