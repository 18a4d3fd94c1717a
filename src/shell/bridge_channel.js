// Injected by the host at document start into the top frame of documents of our own origin, in a
// script world of its own: the host's message channel exists only there, so neither page scripts
// nor any frame can post to it, and nothing here can be replaced by them. It carries the page's
// calls (DOM events from the host object) to the host with this document's token, its origin and
// whether it is the top frame, and hands the answers back.
(function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.lumetta;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  // A new one for every document: the host takes the first it hears after a load commits.
  var bytes = new Uint8Array(24);
  crypto.getRandomValues(bytes);
  var token = Array.prototype.map.call(bytes, function (b) { return (b + 256).toString(16).slice(1); }).join("");
  var header = token + "\n" + location.origin + "\n" + (window.top === window ? "top" : "frame") + "\n";
  var dispatch = window.dispatchEvent.bind(window);

  function answer(id, text) {
    dispatch(new CustomEvent("lumetta-host-reply", { detail: id + "\n" + text }));
  }

  window.addEventListener("lumetta-host-call", function (event) {
    var detail = event.detail;
    if (typeof detail !== "string") return;
    var split = detail.indexOf("\n");
    if (split < 1) return;
    var id = detail.slice(0, split);
    post(header + detail.slice(split + 1)).then(
      function (text) { answer(id, text); },
      function (error) { answer(id, JSON.stringify({ ok: false, error: String(error) })); },
    );
  });
})();
