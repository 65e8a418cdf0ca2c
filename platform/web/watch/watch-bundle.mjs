// watch-bundle.mjs -- what scripts/web.sh bundles with the NATS client into tarnholme-watch.js, a
// script beside the page: the page finds the lobby's side of watching as window.tarnWatch.
import { connectLobby, describeMatch, followMatch, listMatches } from './lobby-watch.mjs';
import { kMessageMax } from './watch-messages.mjs';

globalThis.tarnWatch = { connectLobby, describeMatch, followMatch, listMatches, kMessageMax };
