#!/bin/sh
# Key files for the import tests, made by the key tool and openssl into DIR:
#   rsa.pem            traditional PEM RSA key, no passphrase    rsa.pub  its one-line public key
#   rsa_des3.pem       the same under DES-EDE3-CBC ("secret")    rsa_aes.pem  AES-128-CBC ("secret")
#   rsa_openssh        the key tool's own private key format     rsa_pkcs8.pem  PKCS #8
#   rsa.rfc4716        the public key as an SSH2 public key file
#   rsa.hex, rsa.blob  the public key blob as hex text and as raw bytes
# With "dsa" as the second argument it makes the committed DSA files instead (dsa.pem, dsa.pub and
# dsa_des3.pem under "secret"), which newer key tools may no longer make.
set -eu
dir=$1
cd "$dir"
if [ "${2:-}" = dsa ]; then
    ssh-keygen -q -t dsa -m PEM -N '' -C 'dsa fixture' -f dsa.pem
    mv dsa.pem.pub dsa.pub
    openssl dsa -in dsa.pem -des3 -passout pass:secret -out dsa_des3.pem 2>/dev/null
    exit 0
fi
ssh-keygen -q -t rsa -b 1024 -m PEM -N '' -C 'rsa fixture' -f rsa.pem
mv rsa.pem.pub rsa.pub
openssl rsa -in rsa.pem -traditional -des3 -passout pass:secret -out rsa_des3.pem 2>/dev/null
cp rsa.pem rsa_aes.pem
ssh-keygen -q -p -m PEM -P '' -N secret -f rsa_aes.pem >/dev/null
ssh-keygen -q -t rsa -b 1024 -N '' -C 'openssh format' -f rsa_openssh
openssl pkcs8 -topk8 -nocrypt -in rsa.pem -out rsa_pkcs8.pem
ssh-keygen -e -m RFC4716 -f rsa.pub > rsa.rfc4716
cut -d' ' -f2 rsa.pub | base64 -d > rsa.blob
od -An -tx1 -v rsa.blob > rsa.hex
