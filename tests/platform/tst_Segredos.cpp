// Machine-bound secrets and password hashes.
#include <Abortar.h>
#include <Segredos.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Tests of failed reads match this text with startsWith, so what follows it, such as the key
// file's path, can differ by cause.
const QString kPrefixoErroLeitura = QStringLiteral("Não foi possível ler um valor protegido: ");

// Gives the UTF-8 bytes of a QString as std::string, which googletest can stream into a failure
// message.
std::string s(const QString& t) { return t.toStdString(); }

// Returns the permission bits of a path, with setuid, setgid and sticky. When stat fails it
// returns 0xFFFF, which is above 07777 and so equals no real mode; masked with 077 it is still
// non-zero, so a missing file fails that check too.
unsigned modoDe(const QString& caminho)
{
    struct stat st {};
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the call.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return 0xFFFF;
    // The mask drops the file type bits: a regular file with mode 0600 has st_mode 0100600, and
    // 0100600 & 07777 is 0600.
    return st.st_mode & 07777;
}

// Each test works with its own key file in a temporary folder.
class Segredos : public ::testing::Test {
protected:
    // Saves the caller's environment first and then points the library at a key file that does not
    // exist yet. The first ProtegerSegredo of a test creates it.
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        // Kept apart from the value because qgetenv gives an empty array both for an unset
        // variable and for one set to nothing.
        m_tinhaAnterior = qEnvironmentVariableIsSet("KESTRUNOVA_KEY_FILE");
        m_anterior = qgetenv("KESTRUNOVA_KEY_FILE");
        usarChave(caminho("machine.key"));
    }
    // The environment belongs to the whole process, so a path left behind would send later tests
    // to a folder that is already gone.
    void TearDown() override
    {
        if (m_tinhaAnterior)
            qputenv("KESTRUNOVA_KEY_FILE", m_anterior);
        else
            qunsetenv("KESTRUNOVA_KEY_FILE");
    }
    // Builds the path without checking that it exists, so tests can name files in folders still to
    // be made, such as "outra/machine.key".
    QString caminho(const QString& relativo) const { return m_pasta.filePath(relativo); }
    // Tests call this again halfway to act as another machine. That works only while the library
    // looks the variable up at each use instead of keeping the first key it read.
    static void usarChave(const QString& arquivo) { qputenv("KESTRUNOVA_KEY_FILE", QFile::encodeName(arquivo)); }

    // Runs a read that must fail and returns its message. When nothing is thrown it records a
    // failure and returns an empty text, which does not start with the expected prefix, so the
    // caller's check fails as well and shows the value. The failure is non-fatal, so a loop over
    // cases goes on.
    static QString erroAoLer(const QString& valor)
    {
        try {
            const QString r = plat::DesprotegerSegredo(valor);
            ADD_FAILURE() << "read without error: " << s(valor) << " -> " << s(r);
        } catch (const plat::Erro& e) {
            return e.mensagem();
        }
        return QString();
    }
    // The same for protecting. The protected result is dropped, as the message is what the callers
    // look at.
    static QString erroAoProteger(const QString& valor)
    {
        try {
            plat::ProtegerSegredo(valor);
            ADD_FAILURE() << "protected without error: " << s(valor);
        } catch (const plat::Erro& e) {
            return e.mensagem();
        }
        return QString();
    }

    // googletest builds a new fixture object for each test, and this folder is deleted with it, so
    // no key file passes from one test to the next.
    QTemporaryDir m_pasta;

private:
    bool m_tinhaAnterior = false;
    QByteArray m_anterior;
};

// An empty fixture that gives the password tests a suite of their own. They set no key path, so
// they need none of the setup above.
class SegredosSenha : public ::testing::Test {};

// The variable wins when it is set; otherwise the path lies in the user's configuration folder.
// With the variable unset that is the user's real key file, so this test must only ask for the
// path and protect nothing.
TEST_F(Segredos, CaminhoDaChaveVemDoAmbienteOuDaPastaDeConfiguracao)
{
    EXPECT_EQ(plat::CaminhoChaveMaquina(), caminho("machine.key"));
    // TearDown puts the variable back, so nothing has to be undone here.
    qunsetenv("KESTRUNOVA_KEY_FILE");
    EXPECT_EQ(plat::CaminhoChaveMaquina(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kestrunova/machine.key"));
}

// A round trip over texts that a careless implementation would change: one character, outer spaces
// that must not be trimmed, characters outside Latin-1, and a long text. The text that itself
// starts with "KSP1:" must be protected like the others and not passed through as already done.
TEST_F(Segredos, ProtegeEDevolveOTextoOriginal)
{
    const QStringList textos = {
        QStringLiteral("postgres"),
        QStringLiteral("a"),
        QStringLiteral(" senha com espaços "),
        QStringLiteral("Ação çãé € 日本 🍕"),
        QStringLiteral("KSP1:começa como um valor protegido"),
        QString(1000, QLatin1Char('x')),
    };
    for (const QString& claro : textos) {
        // For "postgres" the sealed bytes are 12 + 8 + 16 = 36, which base64 turns into 48
        // characters, so with the five of the prefix the value is 53 long.
        const QString protegido = plat::ProtegerSegredo(claro);
        EXPECT_TRUE(protegido.startsWith(QStringLiteral("KSP1:"))) << s(protegido);
        EXPECT_TRUE(plat::EhSegredoProtegido(protegido));
        // A very short text such as "a" can turn up in base64 by chance, so its absence is checked
        // only for longer texts.
        if (claro.size() > 5) {
            EXPECT_FALSE(protegido.contains(claro)) << s(claro);
        }
        // nonce (12) + UTF-8 text + tag (16), in base64
        EXPECT_EQ(protegido.size(), 5 + QByteArray(12 + claro.toUtf8().size() + 16, 'x').toBase64().size());
        EXPECT_EQ(plat::DesprotegerSegredo(protegido), claro) << s(claro);
    }
    // Empty stays empty in both directions, without prefix, so an unset value needs no key.
    EXPECT_EQ(plat::ProtegerSegredo(QString()), QString());
    EXPECT_EQ(plat::DesprotegerSegredo(QString()), QString());
}

// The same text under the same key must give two different values; otherwise equal stored values
// would reveal equal secrets.
TEST_F(Segredos, CadaProtecaoUsaUmNonceNovo)
{
    const QString a = plat::ProtegerSegredo(QStringLiteral("postgres"));
    const QString b = plat::ProtegerSegredo(QStringLiteral("postgres"));
    EXPECT_NE(a, b);
    // mid(5) skips "KSP1:" and left(12) takes the nonce, which stands before the ciphertext.
    // Comparing the nonces themselves shows where the difference comes from.
    const QByteArray na = QByteArray::fromBase64(a.mid(5).toLatin1()).left(12);
    const QByteArray nb = QByteArray::fromBase64(b.mid(5).toLatin1()).left(12);
    EXPECT_NE(na, nb);
    EXPECT_EQ(plat::DesprotegerSegredo(a), QStringLiteral("postgres"));
    EXPECT_EQ(plat::DesprotegerSegredo(b), QStringLiteral("postgres"));
}

// The prefix counts only when written exactly: in capitals, with its colon and at the very start.
// Anything else is taken for an older clear value and returned unchanged, which lets existing
// settings go on working.
TEST_F(Segredos, ValorClaroAntigoPassaComoEsta)
{
    const QStringList claros = {QStringLiteral("postgres"), QStringLiteral("ksp1:minúsculas"),
                                QStringLiteral("KSP1"), QStringLiteral(" KSP1:espaço antes")};
    for (const QString& v : claros) {
        EXPECT_FALSE(plat::EhSegredoProtegido(v)) << s(v);
        EXPECT_EQ(plat::DesprotegerSegredo(v), v);
    }
    // Reading clear values needs no key, so none is made.
    EXPECT_FALSE(QFile::exists(caminho("machine.key")));
}

// Each altered value must end in the read error and not in some other text. The alterations cover
// the nonce, the ciphertext, the tag, the length and the base64 text itself.
TEST_F(Segredos, ValorAlteradoNaoAbre)
{
    const QString protegido = plat::ProtegerSegredo(QStringLiteral("segredo do banco"));
    const QByteArray dados = QByteArray::fromBase64(protegido.mid(5).toLatin1());
    // The text has 16 bytes, so the total is 44: byte 0 lies in the nonce, byte 12 is the first of
    // the ciphertext and byte 43 the last of the tag. The offsets used below rest on this.
    ASSERT_EQ(dados.size(), 12 + 16 + 16);

    // Flips the lowest bit of one byte in a copy and encodes it again. The result is still
    // well-formed base64 of the right length, so nothing but the authentication can notice the
    // change.
    const auto comByteTrocado = [&dados](int posicao) {
        QByteArray d = dados;
        d[posicao] = static_cast<char>(d[posicao] ^ 0x01);
        return QStringLiteral("KSP1:") + QString::fromLatin1(d.toBase64());
    };
    // QByteArray::fromBase64 skips foreign characters by default, so the last two values would
    // decode to the untouched bytes. They are refused only if the text is decoded strictly. The
    // cut to 27 bytes is one short of the 28 that nonce and tag take together.
    const QStringList alterados = {
        comByteTrocado(0),                                                        // nonce
        comByteTrocado(12),                                                       // ciphertext
        comByteTrocado(static_cast<int>(dados.size()) - 1),                       // tag
        QStringLiteral("KSP1:") + QString::fromLatin1(dados.left(dados.size() - 1).toBase64()),  // cut
        QStringLiteral("KSP1:") + QString::fromLatin1(dados.left(27).toBase64()),  // shorter than nonce + tag
        QStringLiteral("KSP1:"),
        QStringLiteral("KSP1:@@@@"),
        protegido + QStringLiteral("A"),
        protegido.left(protegido.size() - 1) + QStringLiteral("é"),
        QStringLiteral("KSP1:") + QString::fromLatin1(dados.toBase64()).insert(8, QLatin1Char(' ')),
    };
    for (const QString& v : alterados) {
        const QString msg = erroAoLer(v);
        EXPECT_TRUE(msg.startsWith(kPrefixoErroLeitura)) << s(v) << " -> " << s(msg);
    }
    // The untouched value still opens, so the failures above came from the alterations and not
    // from a lost key.
    EXPECT_EQ(plat::DesprotegerSegredo(protegido), QStringLiteral("segredo do banco"));
}

// Three key files stand for three machines. A value opens only under the key that sealed it, and
// the test checks this in both directions.
TEST_F(Segredos, ValorDeOutraChaveNaoAbre)
{
    const QString deA = plat::ProtegerSegredo(QStringLiteral("senha do postgres"));

    usarChave(caminho("outra/machine.key"));
    // Protecting creates the second key, together with its folder "outra", which did not exist.
    const QString deB = plat::ProtegerSegredo(QStringLiteral("outro valor"));
    EXPECT_TRUE(erroAoLer(deA).startsWith(kPrefixoErroLeitura));
    EXPECT_EQ(plat::DesprotegerSegredo(deB), QStringLiteral("outro valor"));

    // The first key is read back from its file unchanged.
    usarChave(caminho("machine.key"));
    EXPECT_EQ(plat::DesprotegerSegredo(deA), QStringLiteral("senha do postgres"));
    EXPECT_TRUE(erroAoLer(deB).startsWith(kPrefixoErroLeitura));

    // A machine without a key file cannot read it either, and reading does not make one.
    usarChave(caminho("nenhuma/machine.key"));
    // The message names the missing file, so the user can see where the key was expected.
    const QString msg = erroAoLer(deA);
    EXPECT_TRUE(msg.startsWith(kPrefixoErroLeitura)) << s(msg);
    EXPECT_TRUE(msg.contains(caminho("nenhuma/machine.key"))) << s(msg);
    EXPECT_FALSE(QFile::exists(caminho("nenhuma/machine.key")));
}

// Neither folder level exists beforehand, so both are made by the library and both modes can be
// checked.
TEST_F(Segredos, ArquivoDeChaveCriadoSomenteParaOUsuario)
{
    const QString arquivo = caminho("config/kestrunova/machine.key");
    usarChave(arquivo);
    // Even a permissive umask must not open the key to others.
    const mode_t umaskAnterior = ::umask(0);
    // With the mask at 0 the modes seen below are exactly those asked for at creation. Under a
    // usual mask of 022 the system would remove group and other write bits by itself and blur the
    // check.
    const QString protegido = plat::ProtegerSegredo(QStringLiteral("x"));
    ::umask(umaskAnterior);

    EXPECT_EQ(modoDe(arquivo), 0600u);
    // The one length the damaged-file test accepts as whole: 31 and 33 bytes are refused there.
    EXPECT_EQ(QFile(arquivo).size(), 32);
    EXPECT_EQ(modoDe(caminho("config")), 0700u);
    EXPECT_EQ(modoDe(caminho("config/kestrunova")), 0700u);
    // Nothing but the key is left in the folder (no temporary file).
    EXPECT_EQ(QDir(caminho("config/kestrunova")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("machine.key")});
    EXPECT_EQ(plat::DesprotegerSegredo(protegido), QStringLiteral("x"));
}

// A key file with any bit for group or others is refused, both for reading and for protecting, and
// it is neither replaced nor changed.
TEST_F(Segredos, ArquivoDeChaveAcessivelAOutrosERecusado)
{
    const QString arquivo = caminho("machine.key");
    const QString protegido = plat::ProtegerSegredo(QStringLiteral("valor"));
    struct Caso {
        unsigned modo;
        bool aceito;
    };
    // The rule is mode & 077 == 0. Even 0601, where others may only execute, is refused, while
    // 0400 is accepted because the owner can still read the key.
    const Caso casos[] = {{0644, false}, {0640, false}, {0604, false}, {0660, false}, {0601, false},
                          {0610, false}, {0400, true},  {0600, true}};
    for (const Caso& c : casos) {
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), c.modo), 0);
        if (c.aceito) {
            EXPECT_EQ(plat::DesprotegerSegredo(protegido), QStringLiteral("valor")) << std::oct << c.modo;
            continue;
        }
        const QString aoLer = erroAoLer(protegido);
        EXPECT_TRUE(aoLer.startsWith(kPrefixoErroLeitura)) << s(aoLer);
        EXPECT_TRUE(aoLer.contains(arquivo)) << s(aoLer);
        EXPECT_TRUE(aoLer.contains(QStringLiteral("outros usuários"))) << s(aoLer);
        // Protecting must fail as well. Falling back to a new key here would make the values
        // already stored unreadable.
        const QString aoProteger = erroAoProteger(QStringLiteral("novo"));
        EXPECT_TRUE(aoProteger.contains(QStringLiteral("outros usuários"))) << s(aoProteger);
        // The refused file is left alone: no new key replaces it.
        EXPECT_EQ(modoDe(arquivo), c.modo);
    }
}

// Sizes just beside the right one, and an empty file, must be reported as damage. A key padded or
// cut to fit would seal new values with something other than the original key.
TEST_F(Segredos, ArquivoDeChaveDanificadoERecusado)
{
    const QString protegido = plat::ProtegerSegredo(QStringLiteral("valor"));
    for (const int tamanho : {0, 31, 33}) {
        // Truncate rewrites the existing file and keeps its mode. The assertion after the write
        // confirms that, since a mode open to others would be refused for another reason and hide
        // the one tested.
        QFile f(caminho("machine.key"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(tamanho, 'k'));
        f.close();
        ASSERT_EQ(modoDe(caminho("machine.key")) & 077, 0u);
        EXPECT_TRUE(erroAoLer(protegido).contains(QStringLiteral("danificado"))) << tamanho;
        EXPECT_TRUE(erroAoProteger(QStringLiteral("novo")).contains(QStringLiteral("danificado"))) << tamanho;
    }
}

// Several threads protect a value while no key exists. Each may try to create the file, but one
// key must win and the others must use it.
TEST_F(Segredos, PrimeiroUsoSimultaneoTerminaComUmaSoChave)
{
    constexpr int kRodadas = 20;
    constexpr int kTarefas = 8;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        // A new folder each round, because the race exists only until the first key is on disk.
        const QString pasta = caminho(QStringLiteral("r%1").arg(rodada));
        usarChave(pasta + QStringLiteral("/machine.key"));
        // Sized before the threads start: each thread writes its own element, so the vector itself
        // needs no lock.
        std::vector<QString> valores(kTarefas);
        std::atomic<int> falhas{0};
        // Holds the threads until the eighth arrives, so that the calls begin as close together as
        // possible.
        std::latch largada(kTarefas);
        std::vector<std::thread> tarefas;
        for (int i = 0; i < kTarefas; ++i)
            tarefas.emplace_back([&, i] {
                largada.arrive_and_wait();
                // An exception leaving a thread's function would end the whole process, so it is
                // counted here and asserted after the joins.
                try {
                    valores[static_cast<size_t>(i)] = plat::ProtegerSegredo(QStringLiteral("valor %1").arg(i));
                } catch (const plat::Erro&) {
                    ++falhas;
                }
            });
        // The threads use this round's variables by reference, so they must have ended before the
        // results are read or the variables go away.
        for (auto& t : tarefas)
            t.join();
        ASSERT_EQ(falhas.load(), 0);
        // Each value is opened with the key left on disk. A thread that had sealed with a key
        // another one then replaced would fail here.
        for (int i = 0; i < kTarefas; ++i)
            ASSERT_EQ(plat::DesprotegerSegredo(valores[static_cast<size_t>(i)]), QStringLiteral("valor %1").arg(i))
                << "round " << rodada << " task " << i;
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("machine.key")});
    }
}

// A new hash is four parts joined by "$": scheme, iteration count, salt and digest. Base64 has no
// "$", so the split is unambiguous.
TEST_F(SegredosSenha, HashGeradoTemAFormaEConfereSoComASenhaExata)
{
    const QString hash = plat::GerarHashSenha(QStringLiteral("SENHA123"));
    const QStringList partes = hash.split(QLatin1Char('$'));
    ASSERT_EQ(partes.size(), 4) << s(hash);
    EXPECT_EQ(partes[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(partes[1], QStringLiteral("120000"));
    EXPECT_EQ(QByteArray::fromBase64(partes[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(partes[3].toLatin1()).size(), 32);
    // With these sizes the text is 13 + 1 + 6 + 1 + 24 + 1 + 44 = 90 characters long, well within
    // the limit.
    EXPECT_LE(hash.size(), 128);
    EXPECT_TRUE(plat::EhHashSenha(hash));
    // A fresh salt each time.
    EXPECT_NE(plat::GerarHashSenha(QStringLiteral("SENHA123")), hash);

    struct Caso {
        QString digitada;
        bool confere;
    };
    // Case, a missing character and a trailing space all count. The last entry types the stored
    // hash itself: if it matched, knowing the stored text would be as good as knowing the
    // password.
    const Caso casos[] = {
        {QStringLiteral("SENHA123"), true},   {QStringLiteral("SENHA124"), false},
        {QStringLiteral("senha123"), false},  {QString(), false},
        {QStringLiteral("SENHA12"), false},   {QStringLiteral("SENHA123 "), false},
        {hash, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(plat::VerificarSenha(c.digitada, hash), c.confere) << s(c.digitada);

    // Accents are part of the password and are not folded to plain letters.
    const QString comAcento = plat::GerarHashSenha(QStringLiteral("AÇÃO"));
    EXPECT_TRUE(plat::VerificarSenha(QStringLiteral("AÇÃO"), comAcento));
    EXPECT_FALSE(plat::VerificarSenha(QStringLiteral("ACAO"), comAcento));
}

// The counts here differ from the 120000 that GerarHashSenha writes, so a match shows that the
// count is taken from the stored text. Hashes made under another count therefore stay valid.
TEST_F(SegredosSenha, IteracoesSaoLidasDoTexto)
{
    // Made outside the program: PBKDF2-HMAC-SHA256 with salt bytes 00..0f, and the published
    // "password"/"salt" vector with 4096 iterations.
    const QString sal = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    const QString senha1000 = QStringLiteral("pbkdf2-sha256$1000$") + sal +
                              QStringLiteral("$i7J8qLNjmxTgnzkMuMHgA2i/Cj7QSWwCZ/YZtUzIcmg=");
    const QString acao1000 = QStringLiteral("pbkdf2-sha256$1000$") + sal +
                             QStringLiteral("$PZGNki/IfqvAG1zvKpJIQDjCYRN0k1zAhDEig/Q/sJs=");
    // This salt is the four bytes of "salt" in base64, so a salt need not have the 16 bytes that
    // new hashes use.
    const QString publicado =
        QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=");

    EXPECT_TRUE(plat::VerificarSenha(QStringLiteral("SENHA"), senha1000));
    EXPECT_FALSE(plat::VerificarSenha(QStringLiteral("SENHB"), senha1000));
    EXPECT_TRUE(plat::VerificarSenha(QStringLiteral("AÇÃO"), acao1000));
    EXPECT_TRUE(plat::VerificarSenha(QStringLiteral("password"), publicado));
    EXPECT_FALSE(plat::VerificarSenha(QStringLiteral("Password"), publicado));

    // The same salt and digest under another count are another hash.
    for (const QString& outra : {QStringLiteral("999"), QStringLiteral("1001"), QStringLiteral("120000")}) {
        // Only the count changes. The assertion on the form makes sure the refusal comes from a
        // different digest and not from an unreadable text.
        QString h = senha1000;
        h.replace(QStringLiteral("$1000$"), QLatin1Char('$') + outra + QLatin1Char('$'));
        ASSERT_TRUE(plat::EhHashSenha(h)) << s(h);
        EXPECT_FALSE(plat::VerificarSenha(QStringLiteral("SENHA"), h)) << s(h);
    }
}

// A stored value outside the hash scheme is compared as plain text, character by character and by
// full length. An account with an empty stored password cannot be entered, not even with an empty
// one.
TEST_F(SegredosSenha, SenhaAntigaEmClaroEComparadaComoTexto)
{
    struct Caso {
        QString armazenada;
        QString digitada;
        bool confere;
    };
    const Caso casos[] = {
        {QStringLiteral("1234"), QStringLiteral("1234"), true},
        {QStringLiteral("1234"), QStringLiteral("12345"), false},
        {QStringLiteral("1234"), QStringLiteral("123"), false},
        {QStringLiteral("1234"), QString(), false},
        {QStringLiteral("ABC"), QStringLiteral("abc"), false},
        {QStringLiteral("SÃO"), QStringLiteral("SÃO"), true},
        {QStringLiteral("SÃO"), QStringLiteral("SAO"), false},
        // A longer text padded with zero bytes is still a different text.
        {QStringLiteral("AB"), QStringLiteral("AB") + QChar(0), false},
        {QStringLiteral("AB") + QChar(0), QStringLiteral("AB"), false},
        // An empty stored password never matches.
        {QString(), QString(), false},
        {QString(), QStringLiteral("X"), false},
    };
    // The table lists the stored text first, while VerificarSenha takes the typed one first.
    for (const Caso& c : casos)
        EXPECT_EQ(plat::VerificarSenha(c.digitada, c.armazenada), c.confere)
            << s(c.armazenada) << " / " << s(c.digitada);
}

TEST_F(SegredosSenha, ReconheceSoAFormaDoHash)
{
    // 31, 32 and 33 bytes all encode to 44 base64 characters, so the length of the text cannot
    // tell them apart; the digest has to be decoded and its bytes counted.
    const QString d32 = QString::fromLatin1(QByteArray(32, 'd').toBase64());
    const QString d31 = QString::fromLatin1(QByteArray(31, 'd').toBase64());
    const QString d33 = QString::fromLatin1(QByteArray(33, 'd').toBase64());
    const QString sal = QStringLiteral("c2FsdA==");
    const auto h = [](const QString& it, const QString& sl, const QString& dg) {
        return QStringLiteral("pbkdf2-sha256$") + it + QLatin1Char('$') + sl + QLatin1Char('$') + dg;
    };
    // The valid counts sit on the limits: 1 and 10000000 are accepted, while 0 and 10000001 are
    // among the damaged values below.
    const QStringList validos = {
        h(QStringLiteral("1"), sal, d32),
        h(QStringLiteral("120000"), QStringLiteral("AAECAwQFBgcICQoLDA0ODw=="), d32),
        h(QStringLiteral("10000000"), sal, d32),
    };
    for (const QString& v : validos)
        EXPECT_TRUE(plat::EhHashSenha(v)) << s(v);

    // Damaged values in the scheme: neither a hash nor anybody's password, not even their own text.
    const QStringList danificados = {
        QStringLiteral("pbkdf2-sha256$"),
        h(QStringLiteral("0"), sal, d32),
        h(QStringLiteral("-1000"), sal, d32),
        h(QStringLiteral("+1000"), sal, d32),
        h(QStringLiteral("01000"), sal, d32),
        h(QStringLiteral(" 1000"), sal, d32),
        h(QStringLiteral("1e3"), sal, d32),
        h(QStringLiteral("١٠٠٠"), sal, d32),  // digits of another script
        h(QStringLiteral("10000001"), sal, d32),
        h(QStringLiteral("99999999999"), sal, d32),
        h(QString(), sal, d32),
        h(QStringLiteral("1000"), QString(), d32),
        h(QStringLiteral("1000"), QStringLiteral("c2FsdA"), d32),  // padding missing
        h(QStringLiteral("1000"), QStringLiteral("!!!!"), d32),
        h(QStringLiteral("1000"), sal, d31),
        h(QStringLiteral("1000"), sal, d33),
        h(QStringLiteral("1000"), sal, QString()),
        h(QStringLiteral("1000"), sal, d32) + QStringLiteral("$x"),
        h(QStringLiteral("1000"), sal, d32 + QStringLiteral(" ")),
        // What a 30-character column leaves of a hash.
        plat::GerarHashSenha(QStringLiteral("SENHA")).left(30),
    };
    // A value that starts with the scheme never falls back to the plain comparison. Otherwise a
    // hash cut by a narrow column, here 21 characters of header and 9 of salt, would itself become
    // a working password.
    for (const QString& v : danificados) {
        EXPECT_FALSE(plat::EhHashSenha(v)) << s(v);
        EXPECT_FALSE(plat::VerificarSenha(v, v)) << s(v);
    }

    // Outside the scheme a value is an older clear password.
    const QStringList claros = {
        QStringLiteral("SENHA"),
        QStringLiteral("PBKDF2-SHA256$1000$") + sal + QLatin1Char('$') + d32,
        QStringLiteral("pbkdf2-sha1$1000$") + sal + QLatin1Char('$') + d32,
    };
    // The scheme name must match in full and in lower case; these near misses are treated as clear
    // passwords and match themselves.
    for (const QString& v : claros) {
        EXPECT_FALSE(plat::EhHashSenha(v)) << s(v);
        EXPECT_TRUE(plat::VerificarSenha(v, v)) << s(v);
    }
    EXPECT_FALSE(plat::EhHashSenha(QString()));
}

// Checks length, alphabet and an even spread of the generated passwords. Zero and negative lengths
// give an empty text instead of an error.
TEST_F(SegredosSenha, SenhaAleatoriaDeMaiusculasEDigitos)
{
    const auto valida = [](const QString& senha) {
        for (const QChar c : senha)
            if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
                return false;
        return true;
    };
    for (const int tamanho : {1, 6, 8, 30, 200}) {
        const QString senha = plat::GerarSenhaAleatoria(tamanho);
        EXPECT_EQ(senha.size(), tamanho);
        EXPECT_TRUE(valida(senha)) << s(senha);
    }
    EXPECT_TRUE(plat::GerarSenhaAleatoria(0).isEmpty());
    EXPECT_TRUE(plat::GerarSenhaAleatoria(-3).isEmpty());
    // Two draws of 16 symbols out of 36 coincide with a chance far too small to matter.
    EXPECT_NE(plat::GerarSenhaAleatoria(16), plat::GerarSenhaAleatoria(16));

    // Every symbol appears, and the first four are not favoured: a plain "byte % 36" would make
    // A to D about 14% more frequent than the rest; chance alone stays well under 7%.
    const QString muitas = plat::GerarSenhaAleatoria(360000);
    ASSERT_TRUE(valida(muitas));
    // In the order of remainders 0 to 35, so the first four are the ones a plain remainder would
    // favour.
    const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    double primeiras = 0;
    double demais = 0;
    for (int i = 0; i < alfabeto.size(); ++i) {
        const auto n = static_cast<double>(muitas.count(alfabeto[i]));
        EXPECT_GT(n, 0) << s(QString(alfabeto[i]));
        (i < 4 ? primeiras : demais) += n;
    }
    // 256 is 7 * 36 + 4, so a plain remainder would draw A to D from 8 byte values and the rest
    // from 7, a ratio of 8/7 or about 1.14. At some 10000 draws a symbol, chance moves the even
    // ratio of 1 by only about 0.5%, so 1.07 separates the two clearly.
    EXPECT_LT((primeiras / 4) / (demais / 32), 1.07);
}

}  // namespace
