// Puts an Ogg Vorbis stream into a WAV container (format 0x674F, Ogg Vorbis
// mode 1), with the channels and rate of the WAV sound it was made from:
// the game reads only WAV files and judges a sound's length from the
// header; the page hands the stream inside to the browser.
// Usage: node wav-of-ogg.js <source.wav> <sound.ogg> <out.wav>
'use strict';
const fs = require('fs');

const [source, ogg, out] = process.argv.slice(2);
const wav = fs.readFileSync(source);
const stream = fs.readFileSync(ogg);

function formatOf(bytes) {
  if (bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE')
    throw new Error(`${source}: not a WAV sound`);
  for (let at = 12; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32LE(at + 4);
    if (bytes.toString('latin1', at, at + 4) === 'fmt ')
      return { channels: bytes.readUInt16LE(at + 10), rate: bytes.readUInt32LE(at + 12) };
    at += 8 + length + (length & 1);
  }
  throw new Error(`${source}: no format`);
}

const { channels, rate } = formatOf(wav);
const format = Buffer.alloc(8 + 18);
format.write('fmt ', 0, 'latin1');
format.writeUInt32LE(18, 4);
format.writeUInt16LE(0x674f, 8);
format.writeUInt16LE(channels, 10);
format.writeUInt32LE(rate, 12);
// Bytes a second on average, as the container asks.
const seconds = Math.max(1 / rate, (wav.length - 44) / (2 * channels * rate));
format.writeUInt32LE(Math.round(stream.length / seconds), 16);
format.writeUInt16LE(1, 20);
format.writeUInt16LE(0, 22);
format.writeUInt16LE(0, 24);
const data = Buffer.alloc(8);
data.write('data', 0, 'latin1');
data.writeUInt32LE(stream.length, 4);
const pad = Buffer.alloc(stream.length & 1);
const header = Buffer.alloc(12);
header.write('RIFF', 0, 'latin1');
header.writeUInt32LE(4 + format.length + data.length + stream.length + pad.length, 4);
header.write('WAVE', 8, 'latin1');
fs.writeFileSync(out, Buffer.concat([header, format, data, stream, pad]));
