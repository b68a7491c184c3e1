// The reader on libxml2's tree against TLeitor on the same texts: groups by level and item, fields by
// kind in any letter case, attributes of a group and of the whole text (a window as wide as the
// value needs), and the texts and values it leaves to TLeitor.
#include <vovLeitor.h>
#include <vovLeitorArvore.h>

#include <Abortar.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kDoc = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<nfeProc versao=\"9.99\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<NFe><infNFe Id=\"NFe3520\" versao=\"4.00\"><ide><cUF>35</cUF><dhEmi>2020-03-05T14:30:00-03:00</dhEmi></ide>"
    "<emit><CNPJ>12345678000195</CNPJ><xNome>A &amp; B D&#39;Avila</xNome><enderEmit><xLgr> Rua </xLgr></enderEmit></emit>"
    "<dest><CPF>12345678909</CPF><enderDest><CNPJ>99</CNPJ></enderDest></dest>"
    "<det nItem=\"1\"><prod><vProd>10.50</vProd><xProd a=\"1\">Prato</xProd></prod></det>"
    "<det nItem=\"2\"><prod><VPROD>10,50</VPROD><qCom/><xProd><![CDATA[<b>]]></xProd></prod></det>"
    "<infAdic><obsCont xCampo=\"Gar&#231;om\"><xTexto>x</xTexto></obsCont></infAdic>"
    "</infNFe></NFe><protNFe versao='4.00'><infProt><nProt>135</nProt></infProt></protNFe></nfeProc>");

// One reading, as the NF-e reader makes them: the same steps on both readers.
struct Passo {
    const char* nome;
    std::function<QVariant(TLeitor&)> texto;
    std::function<QVariant(TLeitorArvore&)> arvore;
};

Passo Extrair(int nivel, const char* tag, int item = 1)
{
    const QString t = QString::fromLatin1(tag);
    return {tag, [=](TLeitor& l) { return QVariant(!l.rExtrai(nivel, t, QString(), item).isEmpty()); },
            [=](TLeitorArvore& a) { return QVariant(a.rExtrai(nivel, t, item)); }};
}

Passo Campo(TvovTipoCampo tipo, const char* tag)
{
    const QString t = QString::fromLatin1(tag);
    return {tag, [=](TLeitor& l) { return l.rCampo(tipo, t); }, [=](TLeitorArvore& a) { return a.rCampo(tipo, t); }};
}

}  // namespace

TEST(vovLeitorArvore, LeOQueOTextoLe)
{
    const Passo passos[] = {
        Campo(tcStr, "nProt"),
        Extrair(1, "emit"),
        Campo(tcStr, "xNome"),
        Campo(tcStr, "XNOME"),
        Campo(tcStr, "xLgr"),
        Campo(tcStr, "fone"),
        {"CNPJ ou CPF", [](TLeitor& l) { return QVariant(l.rCampoCNPJCPF()); }, [](TLeitorArvore& a) { return QVariant(a.rCampoCNPJCPF()); }},
        Extrair(1, "dest"),
        {"CPF", [](TLeitor& l) { return QVariant(l.rCampoCNPJCPF()); }, [](TLeitorArvore& a) { return QVariant(a.rCampoCNPJCPF()); }},
        Extrair(2, "enderDest"),
        Campo(tcStr, "CNPJ"),
        Extrair(1, "det", 2),
        Extrair(2, "prod"),
        Campo(tcDe2, "vProd"),
        Campo(tcDe2, "qCom"),
        Campo(tcStr, "xProd"),
        Campo(tcEsp, "xProd"),
        Extrair(1, "det"),
        Extrair(2, "prod"),
        Campo(tcDe2, "vProd"),
        // The start tag with an attribute: the text after its ">".
        Campo(tcStr, "xProd"),
        Extrair(1, "det", 3),
        // No third item: the group is empty, its levels keep what they had.
        Campo(tcDe2, "vProd"),
        Extrair(3, "vProd"),
        Campo(tcDe2, "vProd"),
        Extrair(1, "ide"),
        Campo(tcInt, "cUF"),
        Campo(tcDatHor, "dhEmi"),
        Extrair(1, "obsCont"),
        {"xCampo", [](TLeitor& l) { return QVariant(l.rAtributo(QStringLiteral("xCampo"))); },
         [](TLeitorArvore& a) { return QVariant(a.rAtributo(QStringLiteral("xCampo"))); }},
    };
    TLeitor texto;
    texto.Arquivo = kDoc;
    texto.Grupo = kDoc;
    TLeitorArvore arvore;
    arvore.DefinirTexto(kDoc);
    ASSERT_TRUE(arvore.Carregar());
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        EXPECT_EQ(p.arvore(arvore), p.texto(texto));
    }
}

// The whole text's attributes as rAtributo reads them on the whole text, however far the value
// runs from its name.
TEST(vovLeitorArvore, AtributosDoTextoInteiro)
{
    const QString longo(5000, QLatin1Char('v'));
    const QString documentos[] = {
        kDoc,
        QStringLiteral("<a><b Id=\"%1\" x='1'/><c Algorithm=\"z\"/><infNFe Id=\"NFe1\" versao=\"4.00\"/></a>").arg(longo),
        QStringLiteral("<a><infNFe versao='3.10' Id='NFe%1'/><Reference URI=\"#NFe2\"/></a>").arg(longo),
        QStringLiteral("<a><infNFe Id=\"\" versao=\"4.00\"/><x Reference URI=\"\"/></a>"),
        QStringLiteral("<a><x a=\"%1 'dentro' \"/><SignatureMethod Algorithm=\"alg\"/></a>").arg(longo),
    };
    const std::pair<const char*, const char*> atributos[] = {
        {"Id=", "infNFe"}, {"versao=", "infNFe"}, {"Reference URI=", ""}, {"Algorithm", "SignatureMethod"}, {"Algorithm", ""}, {"x", ""}};
    for (const QString& doc : documentos) {
        TLeitorArvore arvore;
        arvore.DefinirTexto(doc);
        TLeitor texto;
        texto.Grupo = doc;
        for (const auto& [atributo, tag] : atributos) {
            SCOPED_TRACE(std::string(atributo) + " " + tag);
            EXPECT_EQ(arvore.AtributoDoTexto(QString::fromLatin1(atributo), QString::fromLatin1(tag)),
                      texto.rAtributo(QString::fromLatin1(atributo), QString::fromLatin1(tag)));
        }
    }
}

// One reader loaded with one text after another (as the documents of an answer are) reads each as a
// reader of that text alone: after a text it refused or could not parse, with names that earlier
// texts had or lacked (the same tags asked each time), a reference in a name met before.
TEST(vovLeitorArvore, CarregadoDeNovoLeSoOTextoNovo)
{
    const QString textos[] = {
        QStringLiteral("<a><b>1</b><c>x</c></a>"),
        QStringLiteral("<a><b>1</b><c>x</a>"),
        QStringLiteral("<r><x>2</x><b>&#51;</b></r>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY e \"v\">]><r><x>&e;</x></r>"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<r><c>y</c><C>z</C></r>\n"),
        QStringLiteral("<a><b>4</b></a>"),
    };
    const QString raizes[] = {QStringLiteral("a"), QStringLiteral("r")};
    const QString campos[] = {QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")};
    const auto ler = [&](TLeitorArvore& arvore, const QString& texto) {
        arvore.DefinirTexto(texto);
        if (!arvore.Carregar())
            return QStringList{QStringLiteral("recusado")};
        QStringList lido;
        const auto passo = [&](const std::function<QString()>& ler) {
            try {
                lido << ler();
            } catch (const TLeitorArvore::ForaDoAlcance&) {
                lido << QStringLiteral("texto");
            }
        };
        for (const QString& raiz : raizes) {
            passo([&] { return arvore.rExtrai(1, raiz) ? arvore.TextoDoElemento(arvore.Grupo()) : QStringLiteral("-"); });
            for (const QString& campo : campos) {
                passo([&] { return arvore.rCampo(tcStr, campo).toString(); });
                passo([&] { return QString::number(arvore.rCampo(tcInt, campo).toInt()); });
            }
        }
        return lido;
    };
    TLeitorArvore reusado;
    for (const QString& texto : textos) {
        SCOPED_TRACE(texto.toStdString());
        TLeitorArvore novo;
        EXPECT_EQ(ler(reusado, texto), ler(novo, texto));
    }
}

// What the tree leaves to TLeitor: whole texts it refuses, and values it would read otherwise.
TEST(vovLeitorArvore, OQueFicaParaOTexto)
{
    const struct {
        const char* nome;
        const char* texto;
    } recusados[] = {
        {"mal formado", "<a><b></a>"},
        {"entidade desconhecida", "<a>&eacute;</a>"},
        {"comentário", "<a><!-- <b>1</b> --><b>2</b></a>"},
        {"instrução", "<a><?x y?></a>"},
        {"prefixo", "<n:a xmlns:n=\"urn:x\"><b>1</b></n:a>"},
        {"mesmo nome dentro", "<a><B><b>1</b></B></a>"},
        {"referência a um branco", "<a><b>&#32;1</b></a>"},
        {"referência longa", "<a><b>&#00000000065;</b></a>"},
        {"dois-pontos sem espaço de nomes", "<a><n:b>1</n:b></a>"},
    };
    for (const auto& c : recusados) {
        SCOPED_TRACE(c.nome);
        TLeitorArvore arvore;
        arvore.DefinirTexto(QString::fromUtf8(c.texto));
        EXPECT_FALSE(arvore.Carregar());
    }

    // A lone surrogate, which UTF-8 cannot carry, goes to the text; the character U+FFFD does not.
    QString sozinho = QStringLiteral("<a><b>x</b></a>");
    sozinho.insert(7, QChar(0xD800));
    TLeitorArvore comSurrogate;
    comSurrogate.DefinirTexto(sozinho);
    EXPECT_FALSE(comSurrogate.Carregar());
    TLeitorArvore comSubstituto;
    comSubstituto.DefinirTexto(QStringLiteral("<a><b>x\uFFFD</b></a>"));
    EXPECT_TRUE(comSubstituto.Carregar());

    const QString doc = QStringLiteral("<a><q>1\r\n2</q><m>x<i/></m><c><![CDATA[x]]>y</c><r>&#49;2</r><s>D&#39;Avila</s></a>");
    TLeitorArvore arvore;
    arvore.DefinirTexto(doc);
    ASSERT_TRUE(arvore.Carregar());
    for (const char* tag : {"q", "m", "c"})
        EXPECT_THROW(arvore.rCampo(tcStr, QString::fromLatin1(tag)), TLeitorArvore::ForaDoAlcance) << tag;
    // A reference is undone in a text; the other kinds read it raw.
    EXPECT_THROW(arvore.rCampo(tcInt, QStringLiteral("r")), TLeitorArvore::ForaDoAlcance);
    EXPECT_THROW(arvore.rCampo(tcEsp, QStringLiteral("s")), TLeitorArvore::ForaDoAlcance);
    EXPECT_EQ(arvore.rCampo(tcStr, QStringLiteral("r")).toString(), QStringLiteral("12"));
    EXPECT_EQ(arvore.rCampo(tcStr, QStringLiteral("s")).toString(), QStringLiteral("D'Avila"));
    TLeitor texto;
    texto.Grupo = doc;
    EXPECT_EQ(texto.rCampo(tcStr, QStringLiteral("s")).toString(), QStringLiteral("D'Avila"));
    EXPECT_EQ(texto.rCampo(tcInt, QStringLiteral("r")).toInt(), 492);
}

TEST(vovLeitorArvore, NiveisForaDaLista)
{
    TLeitorArvore arvore;
    arvore.DefinirTexto(kDoc);
    ASSERT_TRUE(arvore.Carregar());
    EXPECT_THROW(arvore.rExtrai(0, QStringLiteral("ide")), plat::Erro);
    EXPECT_THROW(arvore.rExtrai(12, QStringLiteral("ide")), plat::Erro);
}
