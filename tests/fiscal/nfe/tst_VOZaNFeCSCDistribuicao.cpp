// The CSC administration, the DF-e distribution and the generic sender against the fake authority:
// the CSC answers that succeed and the codes kept out of every saved file and log line; the
// distribution's answers, file names, folders and selectors, the names an answer cannot make safely
// and the documents it could not pack; the generic sender's SOAP body.
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeSSL.h>
#include <VOZaDFeUtil.h>

#include <QDirIterator>

using namespace testsupport;

namespace {

// The document builders below put this in as %1, so the saved files can be read back through the
// n: prefix that the XPath checks use.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The party that asks for the documents. The builders name a different CNPJ as the issuer, so the
// two cannot be confused in a request or an answer.
const QString kCNPJ = QStringLiteral("11222333000181");

// Everything but numero is fixed, so the same number gives the same key on each run and different
// numbers give keys a test can tell apart.
QString Chave(int numero)
{
    return GerarChaveAcesso(35, QStringLiteral("11444777000161"), 1, 55, 12345678, 1, numero,
                            QDateTime(QDate(2024, 5, 10), QTime(14, 0)));
}

// The key goes in as given, with no check, which lets a test pass a path or a short key. The
// two-argument arg() fills both places in one pass, so nothing inside the key is expanded again.
// The name holds an escaped ampersand on purpose: NomesEPastas reads it back from the saved file.
QString ResNFe(const QString& chave)
{
    return QStringLiteral("<resNFe xmlns=\"%1\" versao=\"1.01\"><chNFe>%2</chNFe><CNPJ>11444777000161</CNPJ>"
                          "<xNome>Fornecedor &amp; Filhos</xNome><IE>110042490114</IE><dhEmi>2024-05-10T14:00:00-03:00</dhEmi>"
                          "<tpNF>1</tpNF><vNF>1234.56</vNF><digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal>"
                          "<dhRecbto>2024-05-10T14:01:00-03:00</dhRecbto><nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(kNs, chave);
}

// The key lands in two places, the Id after its NFe prefix and chNFe, so an invalid key is invalid
// in both.
QString NfeProc(const QString& chave)
{
    return QStringLiteral("<nfeProc xmlns=\"%1\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%2\" versao=\"4.00\"><ide>"
                          "<dhEmi>2024-05-10T14:00:00-03:00</dhEmi><tpNF>1</tpNF></ide><emit><CNPJ>11444777000161</CNPJ>"
                          "<xNome>Fornecedor</xNome><IE>110042490114</IE></emit><total><ICMSTot><vNF>1234.56</vNF></ICMSTot>"
                          "</total></infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%2</chNFe>"
                          "<dhRecbto>2024-05-10T14:01:00-03:00</dhRecbto><nProt>135240000000001</nProt><cStat>100</cStat>"
                          "</infProt></protNFe></nfeProc>")
        .arg(kNs, chave);
}

// The file name expected for this summary joins tpEvento, chNFe and nSeqEvento padded to two
// digits: 110111, the 44 digits of the key and 01, which makes 52 digits.
QString ResEvento(const QString& chave)
{
    return QStringLiteral("<resEvento xmlns=\"%1\" versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>11444777000161</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2024-05-10T15:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
                          "<dhRecbto>2024-05-10T15:00:01-03:00</dhRecbto><nProt>891240000000002</nProt></resEvento>")
        .arg(kNs, chave);
}

// The Id and the key are separate parameters because the file name expected for this document
// comes from the Id without its leading ID. A test can then give a bad Id beside a good key.
QString ProcEvento(const QString& id, const QString& chave)
{
    return QStringLiteral("<procEventoNFe xmlns=\"%1\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"%2\">"
                          "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11444777000161</CNPJ><chNFe>%3</chNFe>"
                          "<dhEvento>2024-05-10T16:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                          "<nProt>135240000012345</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento>"
                          "</evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat>"
                          "<xMotivo>Evento registrado</xMotivo><chNFe>%3</chNFe><tpEvento>110111</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-05-10T16:00:05-03:00</dhRegEvento>"
                          "<nProt>135240000054321</nProt></infEvento></retEvento></procEventoNFe>")
        .arg(kNs, id, chave);
}

using Doc = AutoridadeFalsa::DocumentoDistribuido;

// There is no SetUp here beyond the base's, so a test switches on whatever saving it needs before
// its first call.
class CSCDistribuicao : public ServicosNFe {
protected:
    // Every file under the temporary folder, by path, with its bytes.
    QMap<QString, QByteArray> Arquivos() const
    {
        // Keyed by full path, so files of the same name in different folders stay separate
        // entries.
        QMap<QString, QByteArray> r;
        for (QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            QFile arq(f);
            if (arq.open(QIODevice::ReadOnly))
                r[f] = arq.readAll();
        }
        return r;
    }
    // The folder is dropped and a name found in two folders is listed twice. The map is ordered by
    // path, not by name, hence the sort; the list a test compares with must be sorted as well.
    QStringList NomesSalvos() const
    {
        QStringList r;
        for (const QString& f : Arquivos().keys())
            r << QFileInfo(f).fileName();
        r.sort();
        return r;
    }
    // This empties the docs folder alone, while Arquivos walks the whole temporary folder, so a
    // file saved anywhere else stays visible to later checks.
    void LimparArquivos() { QDir(pasta.filePath(QStringLiteral("docs"))).removeRecursively(); }
    // local-name() finds the element at any depth whatever its namespace. A missing element reads
    // as empty text, which AdministracaoDoCSC relies on for the operations that send no codigoCsc.
    QString Campo(const QString& xml, const char* elemento)
    {
        return XmlNFe(xml).texto(QStringLiteral("//*[local-name()='%1']").arg(QLatin1String(elemento)));
    }
    // Call it before the request. A test that expects an exact list of distributed documents turns
    // the last two switches off again, or the service's own request and answer files would join
    // the list.
    void SalvarTudo()
    {
        nfe->Configuracoes().Arquivos().Salvar = true;
        nfe->Configuracoes().Geral().Salvar = true;
        nfe->Configuracoes().WebServices().Salvar = true;
    }
};

}  // namespace

// 150 to 153 are successes, anything else raises the reason. The codes the request carries and
// those the answers return are in no saved file (request, answer, envelopes) and in no log line.
TEST_F(CSCDistribuicao, AdministracaoDoCSC)
{
    Configurar(moNFCe, QStringLiteral("SP"));
    SalvarTudo();
    // Handed to all the operations below, not just the revocation, so the test can show that the
    // others leave it out of the request.
    const QString revogado = QStringLiteral("0123456789ABCDEF");
    const struct {
        const char* nome;
        TvovIndOperacao op;
        // 0 leaves the choice to the fake, which answers with the success code of the operation;
        // another value is the status it must give.
        int cStat;
        // How many codes the answer is expected to list. Just the value 2 is checked directly,
        // further down.
        int codigos;
    } casos[] = {
        {"consulta (150)", ioConsultaCSC, 0, 2},
        {"novo (151)", ioNovoCSC, 0, 1},
        {"revogação (152)", ioRevogaCSC, 0, 1},
        {"nenhum ativo (153)", ioConsultaCSC, 153, 0},
        {"rejeição", ioNovoCSC, 462, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario cen;
        cen.cStat = c.cStat;
        autoridade.roteirizar(S::CSC, cen);
        // Each call's files under a moment of their own.
        relogio.avancar(1000);
        // The status list grows from call to call; cleared here, it holds this call's two changes
        // when compared below.
        status.clear();
        // Mensagem returns the text of what the call raised, or "(nada)" when it raised nothing,
        // so successes and the rejection go through the same line.
        const QString msg = Mensagem([&] { nfe->AdministrarCSC(QStringLiteral("11222333"), c.op, 2, revogado); });
        TAdministrarCSCNFCe& s = nfe->WebServices().AdministrarCSCNFCe();
        const int cStat = s.retAdmCSCNFCe().cStat;
        if (c.cStat == 462)
            EXPECT_EQ(msg, QStringLiteral("Rejeicao: Operacao nao permitida"));
        else
            EXPECT_EQ(msg, QStringLiteral("(nada)"));
        // A status from 150 to 153 is accepted unless the case scripted 462, and any other status
        // is accepted only if it did. So 153 passes in its own case, while 151 in the rejection
        // case fails. The exact code of each operation is not pinned here;
        // RevogacaoSemOCodigoNosArquivos pins 152.
        EXPECT_TRUE(cStat >= 150 && cStat <= 153 ? c.cStat != 462 : c.cStat == 462) << cStat;
        // The same pair is expected when the call raises: a rejection must also bring the status
        // back to idle.
        EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stAdmCSCNFCe, stIdle}));
        const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::CSC).last();
        EXPECT_EQ(p.acao, W() + QStringLiteral("CscNFCe/admCscNFCe"));
        EXPECT_EQ(Campo(p.dados, "raizCNPJ"), QStringLiteral("11222333"));
        EXPECT_EQ(Campo(p.dados, "codigoCsc"), c.op == ioRevogaCSC ? revogado : QString());
        // The list counts from 0 and the fake's codes from 1, so entry 1 is code 2. The ASSERT on
        // the count comes first so that the index is within range.
        if (c.codigos == 2) {
            ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.Count(), 2);
            EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc[1].codigoCsc, AutoridadeFalsa::CodigoCSC(2));
        }
    }
    // Read once, after the five calls, so a code left by any of them is found.
    const QMap<QString, QByteArray> arquivos = Arquivos();
    int pedidos = 0;
    int respostas = 0;
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        pedidos += it.key().endsWith(QLatin1String("-ped-csc.xml")) ? 1 : 0;
        // A request's name also ends in -csc.xml, so without the second condition the five
        // requests would be counted as answers too.
        respostas += it.key().endsWith(QLatin1String("-csc.xml")) && !it.key().endsWith(QLatin1String("-ped-csc.xml")) ? 1 : 0;
        // The search is on the raw bytes, so a code is found wherever it stands in the file,
        // inside or outside its element.
        for (const QString& segredo : {revogado, AutoridadeFalsa::CodigoCSC(1), AutoridadeFalsa::CodigoCSC(2), AutoridadeFalsa::CodigoCSC(3)})
            EXPECT_FALSE(it.value().contains(segredo.toLatin1()));
    }
    // Five of each, the rejected call included: its request and answer are saved although it
    // raises.
    EXPECT_EQ(pedidos, 5);
    EXPECT_EQ(respostas, 5);
    // The revocation's request and the answers that list codes, masked.
    EXPECT_EQ(std::count_if(arquivos.cbegin(), arquivos.cend(),
                            [](const QByteArray& b) { return b.contains("<codigoCsc>********</codigoCsc>"); }),
              8);
    // The log is never cleared in this test, so the lines of all five calls are searched.
    for (const QString& linha : log)
        for (const QString& segredo : {revogado, AutoridadeFalsa::CodigoCSC(1), AutoridadeFalsa::CodigoCSC(2), AutoridadeFalsa::CodigoCSC(3)})
            EXPECT_FALSE(linha.contains(segredo)) << linha.toStdString();
}

// The revocation alone, with its own files (the answer echoes the code revoked).
TEST_F(CSCDistribuicao, RevogacaoSemOCodigoNosArquivos)
{
    Configurar(moNFCe, QStringLiteral("SP"));
    SalvarTudo();
    const QString codigo = QStringLiteral("FEDCBA9876543210");
    ASSERT_TRUE(nfe->AdministrarCSC(QStringLiteral("11222333"), ioRevogaCSC, 7, codigo));
    EXPECT_EQ(nfe->WebServices().AdministrarCSCNFCe().retAdmCSCNFCe().cStat, 152);
    // The identifier 7 goes out padded with zeros to six digits.
    EXPECT_EQ(Campo(autoridade.pedidos(S::CSC).last().dados, "idCsc"), QStringLiteral("000007"));
    const QMap<QString, QByteArray> arquivos = Arquivos();
    // The request, the answer and the two envelopes. The ASSERT keeps the loop below from passing
    // over an empty or partial set.
    ASSERT_EQ(arquivos.size(), 4) << QStringList(arquivos.keys()).join(QLatin1Char(' ')).toStdString();
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
        EXPECT_FALSE(it.value().contains(codigo.toLatin1())) << it.key().toStdString();
        // Finding the mask proves that the element was saved with its value replaced; the absence
        // of the code alone would also hold for a file that had lost the element.
        EXPECT_TRUE(it.value().contains("<codigoCsc>********</codigoCsc>")) << it.key().toStdString();
    }
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(codigo));
    // The answer's status, and nothing of the codes, in the service's log text.
    EXPECT_TRUE(log.contains(QStringLiteral("Versão Layout: 1.00 \r\nAmbiente: 2 \r\nStatus Código: 152 \r\n"
                                            "Status Descrição: CSC revogado \r\n")))
        << log.join(QLatin1Char('\n')).toStdString();
}

// 137: a success with no file; the request valid against its schema, to the national environment.
TEST_F(CSCDistribuicao, NadaNovo)
{
    // Saving is on, so the empty listaArqs below comes from the answer having no documents and not
    // from the configuration.
    SalvarTudo();
    Cenario c;
    // The three numbers differ, 300 asked, 321 last and 400 highest, so an answer field read from
    // the wrong place would show.
    c.ultNSU = QStringLiteral("000000000000321");
    c.maxNSU = QStringLiteral("000000000000400");
    autoridade.roteirizar(S::Distribuicao, c);
    status.clear();
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kCNPJ, QStringLiteral("300"))) << log.join(QLatin1Char('\n')).toStdString();
    TDistribuicaoDFe& s = nfe->WebServices().DistribuicaoDFe();
    EXPECT_EQ(s.retDistDFeInt().cStat, 137);
    EXPECT_EQ(s.retDistDFeInt().ultNSU, QStringLiteral("000000000000321"));
    EXPECT_EQ(s.retDistDFeInt().maxNSU, QStringLiteral("000000000000400"));
    EXPECT_TRUE(s.listaArqs.isEmpty());
    EXPECT_EQ(s.Msg(), QStringLiteral("Nenhum documento localizado"));
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stDistDFeInt, stIdle}));
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::Distribuicao).last();
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeDistribuicaoDFe/nfeDistDFeInteresse"));
    EXPECT_EQ(p.elementoCorpo, QStringLiteral("nfeDistDFeInteresse"));
    // The path stays that of the national environment although cUFAutor, checked below, carries
    // the state 35.
    EXPECT_EQ(p.caminho, QStringLiteral("/NFe_AN_H/DistDFe"));
    QString erro;
    EXPECT_TRUE(nfe->SSL().Validar(p.dados, PastaSchemas() + QStringLiteral("/distDFeInt_v1.01.xsd"), erro)) << erro.toStdString();
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<cUFAutor>35</cUFAutor>")));

    // The same call with the same selector; the scripted status alone turns it from a success into
    // a raised reason.
    Cenario recusa;
    recusa.cStat = 656;
    autoridade.roteirizar(S::Distribuicao, recusa);
    EXPECT_EQ(Mensagem([&] { nfe->DistribuicaoDFePorUltNSU(35, kCNPJ, QStringLiteral("300")); }),
              QStringLiteral("Rejeicao: Consumo Indevido"));
}

// Each kind of document under its own name (a note and its summary apart); the event documents
// listed but saved only with SalvarEvento, in the download-event folder.
TEST_F(CSCDistribuicao, NomesEPastas)
{
    SalvarTudo();
    // With these two off, the distributed documents are the only files left to save, which the
    // exact comparison of names below needs.
    nfe->Configuracoes().Geral().Salvar = false;
    nfe->Configuracoes().WebServices().Salvar = false;
    const QString k = Chave(55);
    // ID, then 6 + 44 + 2 = 52 digits; mid(2) below takes the ID off to form the file name.
    const QString idEvento = QStringLiteral("ID110111") + k + QStringLiteral("01");
    // All four documents are about one key, so nothing but the rest of the name keeps them apart.
    // Both event documents even share the 52 digits and differ by suffix alone.
    const QList<Doc> docs{{QStringLiteral("000000000000101"), QStringLiteral("resNFe_v1.01.xsd"), ResNFe(k)},
                          {QStringLiteral("000000000000102"), QStringLiteral("procNFe_v4.00.xsd"), NfeProc(k)},
                          {QStringLiteral("000000000000103"), QStringLiteral("resEvento_v1.01.xsd"), ResEvento(k)},
                          {QStringLiteral("000000000000104"), QStringLiteral("procEventoNFe_v1.00.xsd"), ProcEvento(idEvento, k)}};
    // In the order of the documents, since listaArqs is compared in order.
    const QStringList nomes{k + QStringLiteral("-resNFe.xml"), k + QStringLiteral("-nfe.xml"),
                            QStringLiteral("110111") + k + QStringLiteral("01-resEventoNFe.xml"),
                            idEvento.mid(2) + QStringLiteral("-procEventoNFe.xml")};
    for (const bool salvarEvento : {false, true}) {
        SCOPED_TRACE(salvarEvento);
        // Without this, the notes saved by the first pass would still be there and the second
        // could not show that it saves them itself.
        LimparArquivos();
        nfe->Configuracoes().Arquivos().SalvarEvento = salvarEvento;
        Cenario c;
        c.documentos = docs;
        autoridade.roteirizar(S::Distribuicao, c);
        ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kCNPJ, QStringLiteral("100"))) << log.join(QLatin1Char('\n')).toStdString();
        TDistribuicaoDFe& s = nfe->WebServices().DistribuicaoDFe();
        EXPECT_EQ(s.retDistDFeInt().cStat, 138);
        EXPECT_EQ(s.Msg(), QStringLiteral("Documento localizado"));
        // The event names are expected here on both passes, so a name in listaArqs does not mean
        // that its file is on disk.
        EXPECT_EQ(s.listaArqs, nomes);
        // After the call NomeArq holds the name of the last document handled, here the processed
        // event.
        EXPECT_EQ(s.NomeArq, nomes.last());
        // The first two names are the summary and the note. Sorted because NomesSalvos is, while
        // nomes follows the order of arrival.
        QStringList esperados = salvarEvento ? nomes : nomes.mid(0, 2);
        esperados.sort();
        EXPECT_EQ(NomesSalvos(), esperados);
        const QMap<QString, QByteArray> arquivos = Arquivos();
        for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
            const bool evento = it.key().contains(QLatin1String("Evento"));
            // Inside this loop the name hides the fixture's temporary folder; it is the configured
            // save folder here.
            const QString pasta = nfe->Configuracoes().Arquivos().PathSalvar();
            EXPECT_TRUE(it.key().startsWith(pasta)) << it.key().toStdString();
            // ResNFe writes the name with an escaped ampersand and gives no XML declaration. The
            // saved file must read back as a single "&", neither lost nor escaped twice, and must
            // begin with a declaration.
            if (it.key().endsWith(QLatin1String("-resNFe.xml"))) {
                XmlNFe salvo(QString::fromUtf8(it.value()));
                EXPECT_EQ(salvo.texto(QStringLiteral("/n:resNFe/n:xNome")), QStringLiteral("Fornecedor & Filhos"));
                EXPECT_TRUE(it.value().startsWith("<?xml"));
            }
            (void)evento;
        }
    }
}

// The selectors go trimmed into the request, and the one given decides its group.
TEST_F(CSCDistribuicao, SeletoresAparados)
{
    const QString k = Chave(77);
    const struct {
        const char* nome;
        // The three selectors belong to three different methods; wrapping each call lets one loop
        // run the same checks on them.
        std::function<bool()> chamar;
        // nullptr for the key, whose fragment depends on k and is built in the loop.
        const char* trecho;
    } casos[] = {
        {"último NSU", [&] { return nfe->DistribuicaoDFePorUltNSU(35, kCNPJ, QStringLiteral("  45 ")); },
         "<distNSU><ultNSU>000000000000045</ultNSU></distNSU>"},
        {"NSU", [&] { return nfe->DistribuicaoDFePorNSU(35, kCNPJ, QStringLiteral(" 123  ")); },
         "<consNSU><NSU>000000000000123</NSU></consNSU>"},
        {"chave", [&] { return nfe->DistribuicaoDFePorChaveNFe(35, kCNPJ, QStringLiteral("  ") + k + QStringLiteral(" ")); },
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(c.chamar()) << log.join(QLatin1Char('\n')).toStdString();
        const QString dados = autoridade.pedidos(S::Distribuicao).last().dados;
        // An NSU is trimmed and then padded to fifteen digits, so "  45 " becomes 000000000000045;
        // the key is trimmed and otherwise unchanged.
        const QString trecho = c.trecho ? QString::fromLatin1(c.trecho)
                                        : QStringLiteral("<consChNFe><chNFe>") + k + QStringLiteral("</chNFe></consChNFe>");
        EXPECT_TRUE(dados.contains(trecho)) << dados.toStdString();
        QString erro;
        EXPECT_TRUE(nfe->SSL().Validar(dados, PastaSchemas() + QStringLiteral("/distDFeInt_v1.01.xsd"), erro)) << erro.toStdString();
    }
}

// Keys the answer gives that are no 44 digits (a path, one digit short) and event names that are no
// 52 digits save nothing and are named in Msg; a document that could not be unpacked is named too;
// the good documents beside them are saved, and the result still follows 138.
TEST_F(CSCDistribuicao, NomesInvalidosEItensFalhos)
{
    SalvarTudo();
    nfe->Configuracoes().Geral().Salvar = false;
    nfe->Configuracoes().WebServices().Salvar = false;
    // On, so that the event documents would be written if their names were accepted; 204 and 205
    // are then missing because of their names alone.
    nfe->Configuracoes().Arquivos().SalvarEvento = true;
    const QString boa = Chave(88);
    // 43 digits. In the event summary's name it gives 6 + 43 + 2 = 51 digits, one short of the 52
    // required.
    const QString curta = Chave(89).left(43);
    Cenario c;
    c.ultNSU = QStringLiteral("000000000000209");
    // 201 to 205 carry names that must be refused. In 205 the key is good and only the Id holds a
    // path, which shows that the name is taken from the Id. 206 is flagged as one that cannot be
    // unpacked, and 207 and 208 are good and come last, so a failure before them must not stop the
    // loop.
    c.documentos = {{QStringLiteral("000000000000201"), QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("../x"))},
                    {QStringLiteral("000000000000202"), QStringLiteral("resNFe_v1.01.xsd"), ResNFe(curta)},
                    {QStringLiteral("000000000000203"), QStringLiteral("procNFe_v4.00.xsd"), NfeProc(QStringLiteral("../../../../tmp/y"))},
                    {QStringLiteral("000000000000204"), QStringLiteral("resEvento_v1.01.xsd"), ResEvento(curta)},
                    {QStringLiteral("000000000000205"), QStringLiteral("procEventoNFe_v1.00.xsd"),
                     ProcEvento(QStringLiteral("ID110111/../") + boa, boa)},
                    {QStringLiteral("000000000000206"), QStringLiteral("resNFe_v1.01.xsd"), QString(), true},
                    {QStringLiteral("000000000000207"), QStringLiteral("resNFe_v1.01.xsd"), ResNFe(boa)},
                    {QStringLiteral("000000000000208"), QStringLiteral("resEvento_v1.01.xsd"), ResEvento(boa)}};
    autoridade.roteirizar(S::Distribuicao, c);
    // The call still returns true: documents that cannot be saved or read are told in Msg and do
    // not turn the answer into a failure.
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kCNPJ, QStringLiteral("200"))) << log.join(QLatin1Char('\n')).toStdString();
    TDistribuicaoDFe& s = nfe->WebServices().DistribuicaoDFe();
    const QStringList bons{boa + QStringLiteral("-resNFe.xml"), QStringLiteral("110111") + boa + QStringLiteral("01-resEventoNFe.xml")};
    EXPECT_EQ(s.listaArqs, bons);
    QStringList salvos = bons;
    salvos.sort();
    // The whole temporary folder is listed, so a file written one level above the save folder but
    // still inside it would appear as an extra name.
    EXPECT_EQ(NomesSalvos(), salvos);
    // The path in 203 climbs four levels, possibly out of the folder that NomesSalvos sees, so its
    // target is looked for directly.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/y-nfe.xml")));
    // The answer's last NSU is kept as given, past the documents that failed.
    EXPECT_EQ(s.retDistDFeInt().ultNSU, QStringLiteral("000000000000209"));
    const QString msg = s.Msg();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Documento localizado\r\n"))) << msg.toStdString();
    // Twelve zeros and the three digits make the fifteen of an NSU.
    for (const char* nsu : {"201", "202", "203", "204", "205"})
        EXPECT_TRUE(msg.contains(QStringLiteral("Documento NSU 000000000000%1 não salvo: nome de arquivo inválido").arg(QLatin1String(nsu))))
            << nsu << "\n" << msg.toStdString();
    // The refused name is quoted whole, with the suffix it would have had, so the reader can see
    // what was wrong with it.
    EXPECT_TRUE(msg.contains(QStringLiteral("\"../x-resNFe.xml\""))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\"") + curta + QStringLiteral("-resNFe.xml\""))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("Documento NSU 000000000000206 não lido: "))) << msg.toStdString();
    for (const char* nsu : {"207", "208"})
        EXPECT_FALSE(msg.contains(QStringLiteral("000000000000%1").arg(QLatin1String(nsu)))) << nsu;
}

// The generic sender hands the caller the SOAP body of the answer, sends the text as given with its
// version in the header, saves nothing; a reply that is no XML, or a closed connection, raises (the
// latter with the action it was sent to).
TEST_F(CSCDistribuicao, EnvioGenerico)
{
    // Everything that can be saved is switched on, so the empty folder checked after the first
    // call shows that this sender itself writes no files.
    SalvarTudo();
    TNFeEnvioWebService& s = nfe->WebServices().EnvioWebService();
    const QString acao = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/Generico/consultar");
    const QString xml = QStringLiteral("<consStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                                       "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    Cenario c;
    // The escaped ampersand must come back still escaped: RetWS is the markup of the body, not its
    // decoded text.
    c.documento = QStringLiteral("<retGenerico><cStat>1</cStat><xMotivo>ok &amp; pronto</xMotivo></retGenerico>");
    autoridade.roteirizar(S::Generico, c);
    // The three properties are set once and stay on the object; the two failing calls below send
    // the same request to the same address.
    s.XMLEnvio = xml;
    s.URLEnvio = autoridade.url(QStringLiteral("/qualquer/servico"));
    s.SoapActionEnvio = acao;
    status.clear();
    ASSERT_TRUE(s.Executar()) << log.join(QLatin1Char('\n')).toStdString();
    // The result keeps the nfeResultMsg wrapper, since it is the content of the SOAP body and not
    // the document alone.
    EXPECT_EQ(s.RetWS(), QStringLiteral("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/\">") + c.documento
                             + QStringLiteral("</nfeResultMsg>"));
    // No version is set by the test; it is read from the versao attribute of the text sent.
    EXPECT_EQ(s.Versao(), QStringLiteral("4.00"));
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stEnvioWebService, stIdle}));
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::Generico).last();
    EXPECT_EQ(p.acao, acao);
    EXPECT_EQ(p.caminho, QStringLiteral("/qualquer/servico"));
    EXPECT_EQ(p.dados, xml);
    EXPECT_TRUE(Arquivos().isEmpty());

    // A body that is no XML (its document left open) is refused, whatever it holds.
    Cenario aberto;
    // retGenerico is never closed, so the wrapper's closing tag meets the wrong element and the
    // whole answer stops being well-formed.
    aberto.documento = QStringLiteral("<retGenerico><cStat>1</cStat>");
    autoridade.roteirizar(S::Generico, aberto);
    const QString malFormada = Mensagem([&] { s.Executar(); });
    // The expected text stops after the line number because what follows is the parser's own
    // wording.
    EXPECT_TRUE(malFormada.contains(QStringLiteral("Erro ao obter resposta do webservice.\r\nA resposta não é um XML bem formado (linha 1: ")))
        << malFormada.toStdString();
    // The object still held the good answer of the first call; a failure must clear it so that the
    // caller cannot take it for the new one.
    EXPECT_TRUE(s.RetWS().isEmpty());

    // Here no answer arrives at all, so the message comes from the transport and must open with
    // the action, before the text that says the service is down.
    Cenario fechado;
    fechado.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Generico, fechado);
    const QString msg = Mensagem([&] { s.Executar(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("WebService: ") + acao + QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.")))
        << msg.toStdString();
}
