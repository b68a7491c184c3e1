#pragma once
// Secrets kept in per-terminal files (protected with a key bound to the machine) and user passwords
// (salted one-way hashes).
#include <QString>

namespace plat {

// The machine key file: KESTRUNOVA_KEY_FILE when set and not empty, else
// "<generic config folder>/kestrunova/machine.key". The file holds 32 random bytes, is created on
// first protection (mode 0600, missing folders 0700) and is refused when group or others have any
// permission on it.
QString CaminhoChaveMaquina();

// "KSP1:" + base64(nonce | ciphertext | tag): AES-256-GCM of the UTF-8 text under the machine key,
// with a fresh random nonce each time. An empty text stays empty. Throws plat::Erro when the key
// cannot be read or created.
QString ProtegerSegredo(const QString& claro);
// The clear text of a protected value. A value without the "KSP1:" prefix is a clear value of older
// files and comes back as it is. A protected value that does not open (another machine's key,
// damaged text, missing key file) throws plat::Erro("Não foi possível ler um valor protegido: ...").
QString DesprotegerSegredo(const QString& valor);
// True when the value carries the "KSP1:" prefix.
bool EhSegredoProtegido(const QString& valor);

// "pbkdf2-sha256$<iterations>$<salt base64>$<digest base64>": PBKDF2-HMAC-SHA256 of the UTF-8 text,
// 120000 iterations, 16 random salt bytes, 32-byte digest (90 characters).
QString GerarHashSenha(const QString& senha);
// True when the text has the hashed form: the scheme, an iteration count from 1 to 10000000 in plain
// digits, a non-empty salt and a 32-byte digest, both in canonical base64.
bool EhHashSenha(const QString& valor);
// Whether the typed password is the one stored in usu_004. A hashed value is recomputed with its own
// salt and iteration count; any other value is a clear password of older data, compared as text.
// Both comparisons take the same time whatever the content. An empty stored value never matches, and
// neither does a damaged hash (a value that starts with the scheme but is not in the hashed form).
bool VerificarSenha(const QString& digitada, const QString& armazenada);

// Wipes a buffer that held a key or a clear secret before it goes back to the allocator, and empties
// it. A buffer still shared with another copy is only let go (the last holder wipes it).
void ApagarSegredo(QByteArray& dados);
void ApagarSegredo(QString& texto);

// A random password of upper-case letters and digits; empty when tamanho <= 0.
QString GerarSenhaAleatoria(int tamanho);

}  // namespace plat
