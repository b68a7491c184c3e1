// The cheque layouts per bank: the built-in table read by bank codes, the entries of a layout file
// and which of them count, where the table comes from (the configured file, BemaFi32.ini in the
// program folder, the built-in table) and the error texts when a file is missing or holds nothing
// valid. Each case runs in a program folder of its own.
#include <Abortar.h>
#include <PastaPrograma.h>
#include <VOZaCHQClass.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

// The 13 positions of a layout in its text form.
std::string Texto(const TVOZaCHQModelo* m)
{
    if (!m)
        return "(nenhum)";
    QStringList r;
    for (const int p : m->Posicoes())
        r << QString::number(p).rightJustified(2, QLatin1Char('0'));
    return s(m->Banco + QLatin1Char('=') + r.join(QLatin1Char(',')));
}

template <class F>
std::string ErroDe(F&& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return s(e.mensagem());
    }
    return "";
}

struct Pasta {
    QTemporaryDir dir;
    Pasta() { plat::DefinirPastaPrograma(dir.path()); }
    ~Pasta() { plat::DefinirPastaPrograma(QString()); }
    QString caminho(const char* nome) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(nome); }
    QString arquivo(const char* nome, const QByteArray& texto) const
    {
        QFile f(caminho(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        return f.fileName();
    }
};

const QString kFimErro = QStringLiteral("\r\n(Valores padrões serão utilizados.)");
const QString kFormato = QStringLiteral("Formatação do arquivo não está correta \r\n"
                                        "Use o mesmo formato do arquivo BemaFI32.INI da Bematech ");

TEST(VOZaCHQClass, TabelaPadraoPorBanco)
{
    Pasta p;
    TVOZaCHQModelos modelos;
    const struct {
        const char* banco;
        const char* esperado;
    } casos[] = {
        {"001", "001=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        {"1", "001=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        {"01", "001=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        {" 1 ", "001=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        // Its own entry, with the same numbers as bank 001.
        {"756", "756=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        {"237", "237=50,01,01,04,18,50,54,71,02,06,09,11,14"},
        {"41", "041=56,09,01,04,18,54,61,72,03,07,09,12,14"},
        {"409", "409=55,12,01,04,23,52,58,71,04,07,09,11,13"},
        {"996", "996=61,10,01,03,57,30,30,25,16,04,06,09,02"},
        {"000", "000=51,04,01,05,06,60,65,81,01,06,08,11,14"},
        {"0", "000=51,04,01,05,06,60,65,81,01,06,08,11,14"},
        // A bank the table lacks gets the layout of "000"; a longer number keeps its first three.
        {"2", "000=51,04,01,05,06,60,65,81,01,06,08,11,14"},
        {"998", "000=51,04,01,05,06,60,65,81,01,06,08,11,14"},
        {"2375", "237=50,01,01,04,18,50,54,71,02,06,09,11,14"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QString::fromLatin1(c.banco))), c.esperado) << c.banco;
    EXPECT_EQ(modelos.Count(), 90);
    EXPECT_EQ(ErroDe([&] { modelos.AchaModeloBanco(QStringLiteral("abc")); }),
              "\"abc\" não é um número inteiro válido");
}

TEST(VOZaCHQClass, EntradasDoArquivo)
{
    const std::string doze = "001=51,10,01,06,18,50,54,71,02,05,08,10,12";
    const struct {
        const char* entrada;
        const char* esperado;  // null: the entry does not count
    } casos[] = {
        {"001=51,10,01,06,18,50,54,71,02,05,08,10,12", doze.c_str()},
        {"001=51|10|01|06|18|50|54|71|02|05|08|10|12", doze.c_str()},
        {"001=51|10,01|06,18|50,54|71,02|05,08|10|12 Banco do Brasil", doze.c_str()},
        {" 001 = 51 , 10,01,06,18,50,54,71,02,05,08,10, 12  ", doze.c_str()},
        {"1=51,10,01,06,18,50,54,71,02,05,08,10,12", "1=51,10,01,06,18,50,54,71,02,05,08,10,12"},
        {"001=51,10,01,06,18,50,54,71,02,05,08,10", nullptr},
        {"001=51,10,01,06,18,50,54,71,02,05,08,10,12,14", nullptr},
        {"001=51,10,01,06,18,50,54,71,02,05,08,10,12 nota, com vírgula", nullptr},
        {"001=51,10,01,06,18,50,54,71,02,05,08,10,12=", nullptr},
        {"001=51,10,01,06,1x,50,54,71,02,05,08,10,12", nullptr},
        {"001=51,10,01,06,18,50,54,71,02,05,08,,12", nullptr},
        {"001=51,10,01,06,18,50,54,71,02,05,08,10,12x", nullptr},
    };
    for (const auto& c : casos) {
        std::unique_ptr<TVOZaCHQModelo> m(TVOZaCHQModelos::LeModelo(QString::fromUtf8(c.entrada)));
        EXPECT_EQ(Texto(m.get()), c.esperado ? c.esperado : "(nenhum)") << c.entrada;
    }

    // The same rules over a whole file, in its order; the other sections do not count.
    Pasta p;
    p.arquivo("BemaFi32.ini", "[Sistema]\r\nPorta=COM1\r\n[Formato]\r\n"
                              "341=54|08|01|05|18|50|54|72|02|06|09|12|15 Itaú\r\n"
                              "; comentário\r\n"
                              "104=56,13,01,04,18,48,53,72,01,04,07,10\r\n"
                              "001=10,10,10,10,10,10,10,10,10,10,10,10,10\r\n");
    TVOZaCHQModelos modelos;
    EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("341"))), "341=54,08,01,05,18,50,54,72,02,06,09,12,15");
    EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=10,10,10,10,10,10,10,10,10,10,10,10,10");
    EXPECT_EQ(modelos.Count(), 2);
    // Neither the bank nor "000" in the file: no layout.
    EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("104"))), "(nenhum)");
    EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("0"))), "(nenhum)");
}

TEST(VOZaCHQClass, OrdemDeCargaEErros)
{
    {
        // A default file without one valid entry: the built-in table, and the format message.
        Pasta p;
        const QString padrao = p.arquivo("BemaFi32.ini", "[Formato]\r\n001=1,2,3\r\n");
        TVOZaCHQModelos modelos;
        EXPECT_EQ(ErroDe([&] { modelos.AchaModeloBanco(QStringLiteral("1")); }),
                  s(QStringLiteral("Erro lendo arquivo: ") + padrao + QStringLiteral("\r\n") + kFormato + kFimErro));
        EXPECT_EQ(modelos.Count(), 90);
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=51,10,01,06,18,50,54,71,02,05,08,10,12");
    }
    {
        // The configured file goes before the default one.
        Pasta p;
        p.arquivo("BemaFi32.ini", "[Formato]\r\n001=20,20,20,20,20,20,20,20,20,20,20,20,20\r\n");
        const QString proprio = p.arquivo("bancos.ini", "[Formato]\r\n001=30,30,30,30,30,30,30,30,30,30,30,30,30\r\n");
        const QString ruim = p.arquivo("ruim.ini", "[Formato]\r\n001=nada\r\n");
        TVOZaCHQModelos modelos;
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=20,20,20,20,20,20,20,20,20,20,20,20,20");
        modelos.SetArquivoBemaFiINI(proprio);
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=30,30,30,30,30,30,30,30,30,30,30,30,30");

        // A configured file without a valid entry: loaded again from the default file, the name put
        // back, the message naming the configured file.
        EXPECT_EQ(ErroDe([&] { modelos.SetArquivoBemaFiINI(ruim); }),
                  s(QStringLiteral("Erro lendo arquivo: ") + ruim + QStringLiteral("\r\n") + kFormato + kFimErro));
        EXPECT_EQ(s(modelos.ArquivoBemaFiINI()), s(proprio));
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=20,20,20,20,20,20,20,20,20,20,20,20,20");

        // A name of no file is refused and the old name kept; the same name again does nothing.
        const QString falta = p.caminho("falta.ini");
        EXPECT_EQ(ErroDe([&] { modelos.SetArquivoBemaFiINI(falta); }),
                  s(QStringLiteral("Arquivo ") + falta + QStringLiteral(" não encontrado.")));
        EXPECT_EQ(ErroDe([&] { modelos.SetArquivoBemaFiINI(QString()); }), "Arquivo  não encontrado.");
        EXPECT_EQ(s(modelos.ArquivoBemaFiINI()), s(proprio));
        EXPECT_EQ(ErroDe([&] { modelos.SetArquivoBemaFiINI(proprio); }), "");

        // The configured file has gone: the default file, the name emptied.
        ASSERT_TRUE(QFile::remove(proprio));
        EXPECT_EQ(ErroDe([&] { modelos.CarregaModelos(); }),
                  s(QStringLiteral("Erro lendo arquivo: ") + p.caminho("BemaFi32.ini") +
                    QStringLiteral("\r\nArquivo não encontrado.") + kFimErro));
        EXPECT_EQ(s(modelos.ArquivoBemaFiINI()), "");
        EXPECT_EQ(Texto(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=20,20,20,20,20,20,20,20,20,20,20,20,20");
    }
}

}  // namespace
