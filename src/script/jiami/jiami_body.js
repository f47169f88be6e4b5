// Readable source of the 清风dj网 address decoder; pack_jiami.py packs it into
// resources/jiami.js. jiami(a, b): a is Base64 of the address's UTF-8 bytes,
// each XORed with a position byte ((i * 7 + 3) & 255) and with the UTF-8 bytes
// of the key b taken in turn.
function J(a, b) {
  var t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  var s = [], v = 0, n = 0, i, c;
  for (i = 0; i < a.length; i++) {
    c = t.indexOf(a.charAt(i));
    if (c < 0) continue;
    v = ((v << 6) | c) & 16777215;
    n += 6;
    if (n >= 8) { n -= 8; s.push((v >> n) & 255); }
  }
  var k = unescape(encodeURIComponent(b)), r = [];
  for (i = 0; i < s.length; i++) {
    c = s[i] ^ ((i * 7 + 3) & 255);
    if (k.length) c ^= k.charCodeAt(i % k.length);
    r.push(String.fromCharCode(c));
  }
  return decodeURIComponent(escape(r.join("")));
}
