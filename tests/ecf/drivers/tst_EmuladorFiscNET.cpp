// The emulated FiscNET printer itself, where a fault of it would mislead every driver test: frames
// written by hand on its pseudo-terminal ("{" seq ";" name ";" parameters ";" L "}") and its replies
// compared byte for byte; the line it listens on; a small sale and its state file; the program's mode.
#include "EmuladorFiscNET.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"
#include "ProgramaEmulador.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_fiscnet {

using ecfteste::EmuladorFiscNET;
using ecfteste::FalhaFiscNET;
using ecfteste::PontaECF;

// A reply without parameters still has three semicolons, as in "{4;0;;5}", so the count must pass
// two before a final "}" is taken as the end of a reply.
bool completo(const QByteArray& r)
{
    return r.endsWith('}') && r.count(';') > 2;
}

// Fits only exchanges that end in a whole reply: silence or a reply cut before "}" never satisfies
// completo, so those cases send the frame themselves and read with ler.
QByteArray trocar(PontaECF& p, const QByteArray& q)
{
    p.enviar(q);
    return p.lerAte(completo);
}

TEST(EmuladorFiscNET, CalaForaDaLinhaCerta)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorFiscNET emu(9);
    {
        PontaECF p(emu.caminho(), B115200, false);
        // The last field counts the bytes after "{" up to and including the ";" before it: "1;" 2,
        // "LeTexto;" 8, the parameter 17 and its ";" 1 make 28. The frame is right, so only the
        // line's settings can explain the silence.
        p.enviar("{1;LeTexto;NomeTexto=\"Marca\";28}");
        EXPECT_EQ(p.ler(500, 100), QByteArray()) << "without RTS/CTS";
    }
    {
        PontaECF p(emu.caminho(), B9600, true);
        p.enviar("{1;LeTexto;NomeTexto=\"Marca\";28}");
        EXPECT_EQ(p.ler(500, 100), QByteArray()) << "at 9600 baud";
    }
    // The same emulator has to answer once both settings are right, or the two silences above
    // would prove nothing.
    PontaECF p(emu.caminho(), B115200, true);
    EXPECT_EQ(trocar(p, "{1;LeTexto;NomeTexto=\"Marca\";28}"), "{1;0;ValorTexto=\"ELGIN\";23}");
}

TEST(EmuladorFiscNET, RespondeRegistradoresEErros)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorFiscNET emu(9);
    // A fixed clock makes the date reply below predictable, and 14:00 is far enough from midnight
    // for the day not to turn during the test.
    emu.estado().relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    PontaECF p(emu.caminho(), B115200, true);
    EXPECT_EQ(trocar(p, "{2;LeInteiro;NomeInteiro=\"COO\";30}"), "{2;0;ValorInteiro=0;19}");
    // The second field is 0 on success and the error's number otherwise; the parameters then carry
    // the circumstance and the error's name.
    EXPECT_EQ(trocar(p, "{3;Inexistente;;15}"),
              "{3;1003;Circunstancia=\"Comando Inexistente desconhecido\" NomeErro=\"ComandoInexistente\";86}");
    EXPECT_EQ(trocar(p, "{9;LeData;NomeData=\"Data\";25}"), "{9;0;ValorData=#19/12/2026#;27}");
    EXPECT_EQ(trocar(p, "{10;LeInteiro;NomeInteiro=\"Zzz\";31}"),
              "{10;1008;Circunstancia=\"Registrador Zzz inexistente\" NomeErro=\"ErroProtNomeRegistrador\";87}");
    // A length that does not match: nothing runs, the error comes once the line is quiet.
    EXPECT_EQ(trocar(p, "{11;AbreCupomFiscal;;99}").left(19), "{11;1;Circunstancia");
    // An opened receipt would have taken COO to 1, as the sale test shows.
    EXPECT_EQ(emu.estado().COO, 0);
    // Scripted: the letter in the sequence, the reply cut before "}".
    emu.falharComando("LeInteiro", FalhaFiscNET::letraNaSequencia());
    // The added letter is counted too, so the length goes from 19 to 20 and the reply stays well
    // formed except for its sequence.
    EXPECT_EQ(trocar(p, "{2;LeInteiro;NomeInteiro=\"COO\";30}"), "{A2;0;ValorInteiro=0;20}");
    emu.falharComando("LeInteiro", FalhaFiscNET::cortadaAntesDoFim());
    p.enviar("{2;LeInteiro;NomeInteiro=\"COO\";30}");
    EXPECT_EQ(p.ler(1000, 200), "{2;0;ValorInteiro=0;19");
}

TEST(EmuladorFiscNET, PapelForaDeLinhaERoteiroDoHarness)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorFiscNET emu(9);
    PontaECF p(emu.caminho(), B115200, true);
    emu.definirPapel(ecfteste::EmuladorECF::Papel::Pouco);
    EXPECT_EQ(trocar(p, "{5;LeIndicador;NomeIndicador=\"SensorPoucoPapel\";47}"),
              "{5;0;ValorNumericoIndicador=1 ValorTextoIndicador=\"1\";53}");
    emu.definirPapel(ecfteste::EmuladorECF::Papel::Acabou);
    EXPECT_TRUE(trocar(p, "{4;AbreCupomFiscal;;19}").startsWith("{4;7003;")) << "nothing prints without paper";
    // The refused opening must not use up a receipt number.
    EXPECT_EQ(emu.estado().COO, 0);
    emu.definirPapel(ecfteste::EmuladorECF::Papel::Normal);
    // The scripted reply is sent as written, so it carries its own sequence and length; "OUTRA"
    // has five letters like "ELGIN", hence the same 23.
    emu.roteirizar("LeTexto", ecfteste::EmuladorECF::RespostaRoteiro::com("{1;0;ValorTexto=\"OUTRA\";23}"));
    EXPECT_EQ(trocar(p, "{1;LeTexto;NomeTexto=\"Marca\";28}"), "{1;0;ValorTexto=\"OUTRA\";23}");
    emu.definirForaDeLinha(true);
    p.enviar("{1;LeTexto;NomeTexto=\"Marca\";28}");
    EXPECT_EQ(p.ler(500, 100), QByteArray()) << "off line";
    emu.definirForaDeLinha(false);
    EXPECT_EQ(trocar(p, "{1;LeTexto;NomeTexto=\"Marca\";28}"), "{1;0;ValorTexto=\"ELGIN\";23}");
}

TEST(EmuladorFiscNET, UmaVendaFicaNoArquivoDeEstado)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("fiscnet.estado"));
    {
        // The inner scope ends the emulator before the file is loaded, so the checks after it see
        // what was stored and not what was in memory.
        EmuladorFiscNET emu(9, arquivo);
        PontaECF p(emu.caminho(), B115200, true);
        EXPECT_EQ(trocar(p, "{4;AbreCupomFiscal;;19}"), "{4;0;;5}");
        // On the wire \xC9 is four characters and each \" two, and the 118 counts them that way.
        EXPECT_EQ(trocar(p, "{5;VendeItem;CodAliquota=-2 CodProduto=\"1\" NomeProduto=\"CAF\\xC9 \\\"FORTE\\\"\" "
                            "PrecoUnitario=2,5 Quantidade=2 Unidade=\"UN\";118}"),
                  "{5;0;;5}");
        const ecfteste::PedidoFiscNET venda = emu.comandos().last();
        // Reading the parameter undoes the escapes: one byte C9 and bare quotes.
        EXPECT_EQ(venda.param("NomeProduto"), "CAF\xC9 \"FORTE\"");
        EXPECT_EQ(venda.ordem, (QList<QByteArray>{"CodAliquota", "CodProduto", "NomeProduto", "PrecoUnitario",
                                                  "Quantidade", "Unidade"}));
        // Closing before the payment is refused and closes nothing.
        EXPECT_TRUE(trocar(p, "{7;EncerraDocumento;;20}").startsWith("{7;8001;"));
        // Paying 10 for a receipt of 2 × 2,5 = 5 tells the two amounts apart: the grand total must
        // grow by the 5 sold.
        EXPECT_EQ(trocar(p, "{6;PagaCupom;CodMeioPagamento=1 Valor=10;40}"), "{6;0;;5}");
        EXPECT_EQ(trocar(p, "{7;EncerraDocumento;;20}"), "{7;0;;5}");
        EXPECT_EQ(trocar(p, "{8;LeMoeda;NomeDadoMonetario=\"GT\";33}"), "{8;0;ValorMoeda=5,00;20}");
    }
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.grandeTotal, plat::Decimal(5));
    // The item's CodAliquota=-2 is what puts its 5 in total "F1".
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), plat::Decimal(5));
    EXPECT_EQ(e.outros.value(QStringLiteral("FiscNET.Documento")), QStringLiteral("0"));
}

TEST(EmuladorFiscNET, ProgramaNoModoFiscNET)
{
    QTemporaryDir dir;
    QProcess programa;
    QString caminho;
    // The helper fills in the path of the terminal, without which nothing below can run, so a
    // failure here stops the test.
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "fiscnet", dir.filePath(QStringLiteral("f.estado")), caminho));
    {
        // The scope closes this end of the line before the program is told to finish.
        PontaECF p(caminho, B115200, true);
        EXPECT_EQ(trocar(p, "{1;LeTexto;NomeTexto=\"Marca\";28}"), "{1;0;ValorTexto=\"ELGIN\";23}");
    }
    EXPECT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
}

}  // namespace tst_emulador_fiscnet
